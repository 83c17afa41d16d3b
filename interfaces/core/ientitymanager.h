#pragma once

#include <QList>
#include <QtPlugin>
#include <interfaces/structures.h>
#include <interfaces/interfaceids.h>

class QObject;

namespace Velnor
{
	/** Routes entities to the plug-ins that can download or handle them.
	 */
	class IEntityManager
	{
	public:
		/** The downloader that took a delegated entity and its job identifier.
		 */
		struct DelegationResult
		{
			QObject* Handler_ = nullptr;
			int ID_ = 0;
		};

		virtual ~IEntityManager () {}

		/** Gives the entity to a downloader only (DownloadOnly is set on the
		 * copy); never to the system's own handlers.
		 */
		virtual DelegationResult DelegateEntity (Entity entity, QObject* desired = nullptr) = 0;

		/** Gives the entity to a downloader or to the handlers; with a desired
		 * object that object is the only candidate.
		 */
		virtual bool HandleEntity (Entity entity, QObject* desired = nullptr) = 0;

		virtual bool CouldHandle (const Entity& entity) = 0;

		/** Downloaders first, then handlers, in routing order.
		 */
		virtual QList<QObject*> GetPossibleHandlers (const Entity& entity) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IEntityManager, VELNOR_IID_IENTITYMANAGER)
