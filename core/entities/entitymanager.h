#pragma once

#include <functional>
#include <QObject>
#include <QPointer>
#include <interfaces/core/ientitymanager.h>

namespace Velnor
{
	class PluginManager;

	/** Routes entities to the downloaders and handlers that claim them.
	 * Keeps no state: every call works on the plug-in manager's plug-ins.
	 */
	class EntityManager : public QObject
						, public IEntityManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityManager)

		const QPointer<PluginManager> PM_;
		const std::function<bool ()> IsShuttingDown_;
		const std::function<bool (const Entity&)> ShowUnhandledNotification_;
	public:
		/** Nothing is routed once the plug-in manager is gone or while
		 * isShuttingDown answers true. A notification that no plug-in takes
		 * goes to showUnhandledNotification, which answers whether it was shown.
		 */
		EntityManager (PluginManager *pm, std::function<bool ()> isShuttingDown,
				std::function<bool (const Entity&)> showUnhandledNotification = {}, QObject *parent = nullptr);

		DelegationResult DelegateEntity (Entity entity, QObject *desired = nullptr) override;
		bool HandleEntity (Entity entity, QObject *desired = nullptr) override;
		bool CouldHandle (const Entity& entity) override;
		QList<QObject*> GetPossibleHandlers (const Entity& entity) override;
	private:
		bool MayQuery (const char *func, const Entity& entity) const;
		bool CheckInitStage (const Entity& entity, QObject *desired, bool delegate);
		QObjectList GetObjects (const Entity& entity, int *downloaders, int *handlers) const;
		bool ChooseReceivers (Entity& entity, QObject *desired, bool externalAllowed, QObjectList& candidates) const;
	};
}
