/*
 * Builds the entities that raise, withdraw and configure notifications, and finds the handlers
 * able to filter a piece of data. The builders are layered: MakeEntity fills the main fields,
 * MakeNotification adds text and priority, and the PZ builders write further keys into Additional_
 * on top of that. They only return the entity, so sending it is up to the caller. GetDataFilters
 * instead queries the entity manager itself.
 */
#include "util.h"
#include <QObject>
#include <QtDebug>
#include <interfaces/idatafilter.h>
#include <interfaces/core/ientitymanager.h>
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		const QString NotificationMime = QStringLiteral ("x-velnor/notification");
		const QString DataFilterRequestMime = QStringLiteral ("x-velnor/data-filter-request");
	}

	Entity MakeEntity (const QVariant& payload, const QString& location, TaskParameters parameters, const QString& mime)
	{
		Entity result;
		result.Payload_ = payload;
		result.Location_ = location;
		result.Parameters_ = parameters;
		result.Mime_ = mime;
		return result;
	}

	Entity MakeNotification (const QString& header, const QString& text, Priority priority)
	{
		// The header travels as the payload, which is where MakePZCancel reads it back from an
		// event.
		auto result = MakeEntity (header, QString (), HandleOnly | DontAsk, NotificationMime);
		result.Additional_ [QStringLiteral ("Text")] = text;
		result.Additional_ [QStringLiteral ("Priority")] = static_cast<int> (priority);
		return result;
	}

	Entity MakePZ (const QString& header,
			const QString& text,
			Priority priority,
			const QString& senderId,
			const QString& category,
			const QString& eventType,
			const QString& eventId,
			const QStringList& visualPath,
			int delta,
			int count,
			const QString& fullText,
			const QString& extendedText)
	{
		auto result = MakeNotification (header, text, priority);
		auto& add = result.Additional_;
		add [PZ::EntityKeySenderID] = senderId;
		add [PZ::EntityKeyEventCategory] = category;
		add [PZ::EntityKeyEventID] = eventId;
		add [PZ::EntityKeyVisualPath] = visualPath;
		add [PZ::EntityKeyEventType] = eventType;
		// Only a null string falls back to the text; an empty but non-null one is stored as it is.
		add [PZ::EntityKeyFullText] = fullText.isNull () ? text : fullText;
		add [PZ::EntityKeyExtendedText] = extendedText.isNull () ? text : extendedText;
		// Just one of the two keys is written. With delta 1 and count 5 the count is ignored; with
		// delta 0 and count 5 the count key holds 5.
		if (delta)
			add [PZ::EntityKeyDeltaCount] = delta;
		else
			add [PZ::EntityKeyCount] = count;
		return result;
	}

	Entity MakePZCancel (const Entity& event)
	{
		auto result = MakeNotification (event.Payload_.toString (), QString (), PriorityInfo);
		auto& add = result.Additional_;
		add [PZ::EntityKeySenderID] = event.Additional_.value (PZ::EntityKeySenderID);
		add [PZ::EntityKeyEventID] = event.Additional_.value (PZ::EntityKeyEventID);
		add [PZ::EntityKeyEventCategory] = PZ::CategoryCancel;
		return result;
	}

	Entity MakePZCancel (const QString& senderId, const QString& eventId)
	{
		auto result = MakeNotification (QString (), QString (), PriorityInfo);
		auto& add = result.Additional_;
		add [PZ::EntityKeySenderID] = senderId;
		add [PZ::EntityKeyEventID] = eventId;
		add [PZ::EntityKeyEventCategory] = PZ::CategoryCancel;
		return result;
	}

	Entity MakePZRule (const QString& title,
			const QString& senderId,
			const QString& category,
			const QStringList& eventTypes,
			PZ::NotifyFlags flags,
			bool openConfiguration,
			const QList<QPair<QString, PZFieldValue>>& fields)
	{
		auto result = MakeNotification (title, QString (), PriorityLow);
		auto& add = result.Additional_;
		add [PZ::EntityKeySenderID] = senderId;
		add [PZ::EntityKeyEventID] = PZ::RuleRegisterEventID;
		add [PZ::EntityKeyEventCategory] = category;
		add [PZ::EntityKeyEventType] = eventTypes;
		add [PZ::EntityKeyOpenConfiguration] = openConfiguration;

		// Extends this entity's own copy of the MIME type, so the shared constant keeps its value
		// for later notifications.
		result.Mime_ += PZ::RuleCreateMimeSuffix;

		// The fields go in after the standard keys, so a field with the same key replaces the
		// standard value.
		for (const auto& field : fields)
			add [field.first] = QVariant::fromValue (field.second);

		const QList<QPair<PZ::NotifyFlag, QString>> flagKeys
		{
			{ PZ::NotifySingleShot, PZ::EntityKeySingleShot },
			{ PZ::NotifyTransient, PZ::EntityKeyNotifyTransient },
			{ PZ::NotifyPersistent, PZ::EntityKeyNotifyPersistent },
			{ PZ::NotifyAudio, PZ::EntityKeyNotifyAudio }
		};
		// A flag that is not set leaves its key out instead of storing false, so readers have to
		// take a missing key as "off".
		for (const auto& pair : flagKeys)
			if (flags & pair.first)
				add [pair.second] = true;

		return result;
	}

	QList<QObject*> GetDataFilters (const QVariant& data, IEntityManager *entityManager)
	{
		if (!entityManager)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "null entity manager";
			return {};
		}

		const auto& entity = MakeEntity (data, QString (), NoTaskParameters, DataFilterRequestMime);

		QList<QObject*> result;
		// Null entries and handlers that do not implement IDataFilter are dropped; the rest keep
		// the manager's order.
		for (const auto object : entityManager->GetPossibleHandlers (entity))
			if (object && qobject_cast<IDataFilter*> (object))
				result << object;
		return result;
	}
}
