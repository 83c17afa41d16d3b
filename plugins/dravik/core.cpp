/*
 * Makes the plug-in's single Core on the first Instance () call and passes the entities its task
 * manager emits on through Core's own gotEntity signal.
 */
#include "core.h"
#include "todomanager.h"

namespace Velnor::Dravik
{
	Core::Core ()
	: TodoManager_ { new TodoManager { "Default", this } }
	{
		connect (TodoManager_,
				&TodoManager::gotEntity,
				this,
				&Core::gotEntity);
	}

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

	TodoManager* Core::GetTodoManager () const
	{
		return TodoManager_;
	}
}
