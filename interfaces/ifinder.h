#pragma once

#include <QStringList>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** Implemented by plug-ins that search: names their search categories.
	 */
	class IFinder
	{
	public:
		virtual ~IFinder () {}

		virtual QStringList GetCategories () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IFinder, VELNOR_IID_IFINDER)
