#pragma once

#include <QModelIndex>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** Implemented by plug-ins whose job rows appear in the summary: maps an
	 * index of the summary back to the plug-in's own model.
	 */
	class ISummaryRepresentation
	{
	public:
		virtual ~ISummaryRepresentation () {}

		virtual QModelIndex MapToSource (const QModelIndex& index) const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::ISummaryRepresentation, VELNOR_IID_ISUMMARYREPRESENTATION)
