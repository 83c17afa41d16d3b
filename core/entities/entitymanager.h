#pragma once

#include <QObject>
#include <interfaces/core/ientitymanager.h>

namespace Velnor
{
	/** Routes entities to the downloaders and handlers that claim them.
	 * Keeps no state: every call works on the plug-in manager's plug-ins.
	 */
	class EntityManager : public QObject
						, public IEntityManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityManager)
	public:
		explicit EntityManager (QObject *parent = nullptr);

		DelegationResult DelegateEntity (Entity entity, QObject *desired = nullptr) override;
		bool HandleEntity (Entity entity, QObject *desired = nullptr) override;
		bool CouldHandle (const Entity& entity) override;
		QList<QObject*> GetPossibleHandlers (const Entity& entity) override;
	};
}
