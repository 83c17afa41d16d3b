#pragma once

#include <QObject>
#include <interfaces/core/icoreproxy.h>

namespace Velnor::Tolvek::Kestrun
{
	/** The microblog client's plug-in-wide state: the core proxy it was given.
	 */
	class Core : public QObject
	{
		ICoreProxy_ptr Proxy_;

		Core () = default;
	public:
		static Core& Instance ();

		void SetProxy (ICoreProxy_ptr proxy);
		ICoreProxy_ptr GetProxy () const;
	};
}
