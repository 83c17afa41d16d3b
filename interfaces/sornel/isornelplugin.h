#pragma once

#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include "isornelproxy.h"

namespace Velnor::SORNEL
{
	/** A sub-plug-in of the media player. The player calls SetSornelProxy first,
	 * right after it adopted the plug-in.
	 */
	class ISornelPlugin
	{
	public:
		virtual ~ISornelPlugin () = default;

		virtual void SetSornelProxy (ISornelProxy_ptr proxy) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::SORNEL::ISornelPlugin, VELNOR_IID_SORNEL_ISORNELPLUGIN)
