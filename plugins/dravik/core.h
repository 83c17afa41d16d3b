#pragma once

#include <QObject>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/structures.h>

namespace Velnor::Dravik
{
	class TodoManager;

	/** The to-do manager's plug-in-wide state: the core proxy it was given
	 * and the manager of the context "Default".
	 */
	class Core : public QObject
	{
		Q_OBJECT

		ICoreProxy_ptr Proxy_;
		TodoManager * const TodoManager_;

		Core ();
	public:
		static Core& Instance ();

		void SetProxy (ICoreProxy_ptr proxy);
		ICoreProxy_ptr GetProxy () const;

		TodoManager* GetTodoManager () const;
	signals:
		void gotEntity (const Velnor::Entity& entity);
	};
}
