#pragma once

#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtPlugin>
#include "imessage.h"
#include "tolvekcommon.h"

class QObject;

namespace Velnor::Tolvek
{
	/** The host's text formatter. */
	class IFormatterProxyObject
	{
	public:
		virtual ~IFormatterProxyObject () {}

		/** The links in a message body, in order. */
		virtual QList<QUrl> ExtractLinks (const QString& body) = 0;
	};

	/** The host's proxy, handed to each sub-plug-in through its slot
	 * initPlugin (QObject*) before any hook.
	 *
	 * The host emits its hooks through the hook relay, each with a fresh
	 * hook proxy, to sub-plug-in slots of the same signature:
	 * - hookEntryActionsRequested (Velnor::IHookProxy_ptr, QObject *entry):
	 *   the return value is a list of actions, appended to;
	 * - hookEntryActionAreasRequested (Velnor::IHookProxy_ptr, QObject *action, QObject *entry):
	 *   the return value is a list of areas, appended to;
	 * - hookEntryActionsRemoved (Velnor::IHookProxy_ptr, QObject *entry);
	 * - hookMessageCreated (Velnor::IHookProxy_ptr, QObject *chatTab, QObject *message):
	 *   before sending; cancelled, the message is not sent;
	 * - hookGotMessage (Velnor::IHookProxy_ptr, QObject *message):
	 *   before showing; cancelled, the message is not shown;
	 * - hookCollectContactIcons (Velnor::IHookProxy_ptr, QObject *entry, QList<QIcon>& icons):
	 *   icons shown beside the entry;
	 * - hookChatTabCreated (Velnor::IHookProxy_ptr, QObject *chatTab, QObject *entry, QWebView*);
	 * - hookMessageSendRequested (Velnor::IHookProxy_ptr, QObject *chatTab, QObject *entry,
	 *   int type, QString variant): the value "text" is the body sent.
	 *
	 * A message whose property "Tolvek/HiddenMessage" is true is not shown.
	 * A chat tab answers the invokable "getMsgEdit" with its QTextEdit.
	 */
	class IProxyObject
	{
	public:
		virtual ~IProxyObject () {}

		/** The account object with the ID, or null. */
		virtual QObject* FindAccount (const QByteArray& id) const = 0;

		/** The entry object with the ID in the account (any account when
		 * empty), or null.
		 */
		virtual QObject* FindEntry (const QString& entryId, const QByteArray& accountId) const = 0;

		/** The account objects (IAccount). */
		virtual QList<QObject*> ListAccounts () const = 0;

		/** Makes an unsent message in the chat of parent. */
		virtual IMessage* MakeLocalMessage (const QString& body, const QDateTime& time,
				IMessage::Type type, IMessage::Direction direction,
				QObject *other, QObject *parent) = 0;

		/** Reruns hookCollectContactIcons for the entry. */
		virtual void RefreshEntryIcons (QObject *entry) = 0;

		virtual QString FormatDateTime (const QDateTime& time) const = 0;
		virtual std::optional<CustomStatus> CustomStatusByName (const QString& name) const = 0;
		virtual QStringList CustomStatusNames () const = 0;

		/** The oldest unread message object of the entry, or null. */
		virtual QObject* OldestUnreadMessage (QObject *entry) const = 0;

		virtual IFormatterProxyObject& TextFormatter () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IProxyObject, "org.Velnor.Tolvek.IProxyObject/1.0")
