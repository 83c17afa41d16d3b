/*
 * Creates the single instance on first use; GetProxy returns what SetProxy last stored.
 */
#include "core.h"

namespace Velnor::Tolvek::Kestrun
{
	Core& Core::Instance ()
	{
		static Core core;
		return core;
	}

	void Core::SetProxy (ICoreProxy_ptr proxy)
	{
		Proxy_ = std::move (proxy);
	}

	ICoreProxy_ptr Core::GetProxy () const
	{
		return Proxy_;
	}
}
