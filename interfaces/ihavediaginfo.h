#pragma once

#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** A plug-in with diagnostic text of its own for bug reports.
	 */
	class IHaveDiagInfo
	{
	public:
		virtual ~IHaveDiagInfo () {}

		/** Plain text: versions of the libraries it uses and the like.
		 */
		virtual QString GetDiagInfoString () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IHaveDiagInfo, VELNOR_IID_IHAVEDIAGINFO)
