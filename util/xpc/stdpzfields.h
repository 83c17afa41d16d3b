#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "xpcconfig.h"

namespace Velnor::Util
{
	/** Description of one standard notification field.
	 */
	struct PZFieldData
	{
		QString ID_;
		QString Name_;
		QString Description_;
		QVariant::Type Type_;
		QStringList EventTypes_;
		QVariantList AllowedValues_;

		PZFieldData (const QString& id,
				const QString& name,
				const QString& description,
				QVariant::Type type,
				const QStringList& eventTypes,
				const QVariantList& allowedValues)
		: ID_ { id }
		, Name_ { name }
		, Description_ { description }
		, Type_ { type }
		, EventTypes_ (eventTypes)
		, AllowedValues_ (allowedValues)
		{
		}
	};

	/** The standard fields stored under an event type or a category, or all
	 * of them (in identifier order) for an empty identifier.
	 */
	UTIL_XPC_API QList<PZFieldData> GetStdPZFields (const QString& id);
}
