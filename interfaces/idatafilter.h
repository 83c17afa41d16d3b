#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** Implemented by plug-ins that can do something with some data in one
	 * or more ways (variants). They receive "x-velnor/data-filter-request"
	 * entities with the chosen variant under "DataFilter".
	 */
	class IDataFilter
	{
	public:
		struct FilterVariant
		{
			QByteArray ID_;
			QString Name_;
			QString Description_;
			QIcon Icon_;
		};

		virtual ~IDataFilter () {}

		/** What the filter does; the title of its submenu.
		 */
		virtual QString GetFilterVerb () const = 0;

		virtual QList<FilterVariant> GetFilterVariants () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IDataFilter, VELNOR_IID_IDATAFILTER)
