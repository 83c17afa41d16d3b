#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <interfaces/structures.h>
#include <interfaces/priority.h>
#include <interfaces/pz/notifyflag.h>
#include <interfaces/pz/pzfieldvalue.h>
#include "xpcconfig.h"

class QObject;

namespace Velnor
{
	class IEntityManager;
}

namespace Velnor::Util
{
	/** Builds an entity from its four main fields; Additional_ stays empty.
	 */
	UTIL_XPC_API Entity MakeEntity (const QVariant& payload,
			const QString& location = {},
			TaskParameters parameters = NoTaskParameters,
			const QString& mime = {});

	/** Builds a plain "x-velnor/notification" entity (HandleOnly | DontAsk)
	 * with "Text" and "Priority" (as int) set.
	 */
	UTIL_XPC_API Entity MakeNotification (const QString& header, const QString& text, Priority priority);

	/** Builds a full notification event. A null full or extended text is
	 * replaced by the text; the count is stored only when delta is 0.
	 */
	UTIL_XPC_API Entity MakePZ (const QString& header,
			const QString& text,
			Priority priority,
			const QString& senderId,
			const QString& category,
			const QString& eventType,
			const QString& eventId,
			const QStringList& visualPath,
			int delta = 1,
			int count = 0,
			const QString& fullText = QString (),
			const QString& extendedText = QString ());

	/** Withdraws the event that the given entity announced.
	 */
	UTIL_XPC_API Entity MakePZCancel (const Entity& event);

	/** Withdraws the event of the given sender and identifier.
	 */
	UTIL_XPC_API Entity MakePZCancel (const QString& senderId, const QString& eventId);

	/** Asks the notification component to create a rule for a class of events.
	 */
	UTIL_XPC_API Entity MakePZRule (const QString& title,
			const QString& senderId,
			const QString& category,
			const QStringList& eventTypes,
			PZ::NotifyFlags flags,
			bool openConfiguration,
			const QList<QPair<QString, PZFieldValue>>& fields);

	/** The plug-ins that declare they can filter the data, in routing order.
	 */
	UTIL_XPC_API QList<QObject*> GetDataFilters (const QVariant& data, IEntityManager *entityManager);
}
