#pragma once

#include <QStringList>
#include <QtPlugin>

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

Q_DECLARE_INTERFACE (Velnor::IFinder, "org.Morvane.Velnor.IFinder/1.0")
