#pragma once

#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <interfaces/structures.h>
#include <interfaces/tolvek/imessage.h>
#include <interfaces/tolvek/tolvekcommon.h>
#include "fakeimhookrelay.h"

namespace Velnor::TestSupport
{
	class FakeChatTab;
	class FakeImAccount;
	class FakeImEntry;
	class FakeImMessage;
	class FakeImProtocol;
	class FakeImProxy;

	/** The instant-messenger host of the tests: protocols, accounts, entries
	 * and chats; its sub-plug-ins get the proxy through initPlugin, then its
	 * hooks through the relay.
	 *
	 * Typed text takes the host's one send path (Type); incoming text arrives
	 * with Receive. Everything the chats show is logged on their tabs.
	 */
	class FakeImHost : public QObject
	{
		Q_OBJECT

		FakeImHookRelay *Relay_;
		FakeImProxy *Proxy_;
		QList<QPointer<FakeImProtocol>> Protocols_;
		QList<QPointer<FakeImAccount>> Accounts_;
		QList<QPointer<QObject>> Plugins_;
		QList<QPointer<FakeChatTab>> Tabs_;
	public:
		/** What the host did that the tests may want to order:
		 * "initPlugin:<object name>", "hook:<name>".
		 */
		QStringList Log_;
		QList<Entity> Notifications_;
		/** The icons of the last collection, per entry ID. */
		QMap<QString, QList<QIcon>> CollectedIcons_;

		explicit FakeImHost (QObject *parent = nullptr);
		~FakeImHost () override;

		FakeImProxy* GetProxy () const;
		FakeImHookRelay* GetRelay () const;

		/** Hands the proxy to the plug-in's initPlugin (when it has one), then
		 * connects its hook slots.
		 */
		void AddPlugin (QObject *plugin);
		QObjectList GetPlugins () const;

		FakeImProtocol* AddProtocol (const QString& name, const QByteArray& id);
		FakeImAccount* AddAccount (FakeImProtocol *protocol, const QString& name, const QByteArray& id);
		FakeImEntry* AddEntry (FakeImAccount *account, int kind, const QString& name,
				const QString& id, FakeImEntry *room = nullptr);
		QList<FakeImAccount*> GetAccounts () const;

		/** The entry's chat tab; a new one raises hookChatTabCreated. */
		FakeChatTab* OpenChat (QObject *entry);
		FakeChatTab* FindChat (QObject *entry) const;
		/** What the chat of the entry showed; empty without a tab. */
		QStringList Shown (QObject *entry) const;

		/** The user typed the text in the tab and pressed Enter. */
		void Type (FakeChatTab *tab, const QString& text, const QString& variant = {});
		void Type (QObject *entry, const QString& text, const QString& variant = {});

		/** A message of the entry arrives; for a participant it is shown in its room
		 * when inRoom is set. The message is gone when the chat did not keep it.
		 */
		FakeImMessage* Receive (FakeImEntry *from, const QString& text, const QString& variant = {},
				bool otrBypass = false, bool inRoom = false);

		/** The entry's status changed. */
		void ChangeStatus (FakeImEntry *entry, const Tolvek::EntryStatus& status, const QString& variant = {});

		/** Runs hookGotMessage and shows the message unless that was cancelled or
		 * the message is hidden.
		 */
		void StoreLocally (FakeImMessage *message);

		/** Sends the message: recorded on its account, carried by the peer's wire. */
		void Dispatch (FakeImMessage *message);

		/** Closes the entry's chat, drops its actions and destroys it. */
		void RemoveEntry (FakeImEntry *entry);

		/** The hooks about entry actions and icons; a new chat tab asks for the
		 * actions and their areas.
		 */
		QList<QObject*> EntryActions (QObject *entry);
		QStringList EntryActionAreas (QObject *action, QObject *entry);
		void RemoveEntryActions (QObject *entry);
		/** Runs hookCollectContactIcons; the result is also kept in CollectedIcons_. */
		QList<QIcon> CollectIcons (QObject *entry);
	signals:
		void notificationRaised (const Velnor::Entity& entity);
		void messageShown (QObject *message);
	private:
		/** Runs the command the typed text begins with; false when nothing is to be
		 * sent, else text is what to send.
		 */
		bool RunCommand (QObject *entry, const QString& typed, QString& text);
		void Notify (FakeImEntry *entry, const QString& type, const QString& text);
		void ShowText (QObject *entry, const QString& line);
	};
}
