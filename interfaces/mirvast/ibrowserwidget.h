#pragma once

#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QLineEdit;

namespace Velnor::Mirvast
{
	/** A browser tab's widget. */
	class IBrowserWidget
	{
	public:
		virtual ~IBrowserWidget () {}

		/** The tab's address line. */
		virtual QLineEdit* UrlEdit () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Mirvast::IBrowserWidget, VELNOR_IID_MIRVAST_IBROWSERWIDGET)
