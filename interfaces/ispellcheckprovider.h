#pragma once

#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include <interfaces/ispellchecker.h>

namespace Velnor
{
	/** A plug-in that makes spell checkers for other plug-ins.
	 */
	class ISpellCheckProvider
	{
	public:
		virtual ~ISpellCheckProvider () {}

		/** A new checker on every call, never null.
		 */
		virtual ISpellChecker_ptr CreateSpellChecker () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::ISpellCheckProvider, VELNOR_IID_ISPELLCHECKPROVIDER)
