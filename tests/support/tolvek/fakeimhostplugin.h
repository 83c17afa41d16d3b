#pragma once

#include <QPointer>
#include <QVariantList>
#include <interfaces/ihavetabs.h>
#include <tests/support/core/fakehostplugin.h>

namespace Velnor::TestSupport
{
	class FakeImEntry;
	class FakeImHost;
	class FakeImWire;

	/** The root of a fake instant-messenger host plug-in: it takes general and
	 * protocol sub-plug-ins, hands them to its FakeImHost and passes the host's
	 * notifications to the core's entity manager.
	 *
	 * BuildPairedWorld makes the standard world: the account
	 * "alice@example.net" with the contact "bob@example.org", the room
	 * "room@conference.example.net" and its participant "carol"; a peer host
	 * with the account "bob@example.org" and the contact "alice@example.net";
	 * a wire between the two contacts.
	 *
	 * Like the messenger, it is a tab plug-in, though one without classes opened on
	 * request: the New-tab menu lists its sub-plug-ins' classes in its submenu.
	 *
	 * The invokable members let a test that sees this object only through
	 * the plug-in manager drive it by name.
	 */
	class FakeImHostPlugin : public FakeHostPlugin
						   , public IHaveTabs
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IHaveTabs)

		FakeImHost *Host_;
		FakeImHost *Peer_ = nullptr;
		FakeImWire *Wire_ = nullptr;
	public:
		static const QByteArray GeneralClass;
		static const QByteArray ProtocolClass;

		explicit FakeImHostPlugin (const QByteArray& id, QObject *parent = nullptr);

		FakeImHost* GetHost () const;
		FakeImHost* GetPeer () const;
		FakeImWire* GetWire () const;

		void BuildPairedWorld ();

		void Init (ICoreProxy_ptr proxy) override;
		void AddPlugin (QObject *plugin) override;

		TabClasses_t GetTabClasses () const override;
		void TabOpenRequested (const QByteArray& tabClass) override;

		Q_INVOKABLE QStringList AddedIds () const;
		Q_INVOKABLE QStringList HostLog () const;
		/** Types the text in the chat with the entry of the host (or of the peer). */
		Q_INVOKABLE void Type (const QString& entryId, const QString& text, bool peer = false);
		Q_INVOKABLE void Receive (const QString& entryId, const QString& text);
		Q_INVOKABLE QStringList Shown (const QString& entryId, bool peer = false) const;
		Q_INVOKABLE QStringList Sent (const QString& accountId, bool peer = false) const;
		/** What the host's protocols, accounts and entries were asked, in that order. */
		Q_INVOKABLE QStringList Calls () const;
		Q_INVOKABLE QStringList WireRecords () const;
		Q_INVOKABLE int WirePending () const;
		Q_INVOKABLE int NotificationCount () const;
		/** A participant speaks in its room. */
		Q_INVOKABLE void ReceiveInRoom (const QString& participantId, const QString& text);
		Q_INVOKABLE void ChangeStatus (const QString& entryId, const QString& text);
		/** Runs the icon hook for the entry: the icons, each a QIcon. */
		Q_INVOKABLE QVariantList CollectIcons (const QString& entryId);
		/** The icons of the entry's last collection, each a QIcon. */
		Q_INVOKABLE QVariantList CollectedIcons (const QString& entryId) const;
		/** What the proxy was asked ("RefreshEntryIcons:<entry ID>", ...). */
		Q_INVOKABLE QStringList ProxyCalls () const;
	private:
		FakeImEntry* Find (const QString& entryId, bool peer) const;
	signals:
		void addNewTab (const QString& name, QWidget *tab);
		void removeTab (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void statusBarChanged (QWidget *tab, const QString& text);
		void raiseTab (QWidget *tab);
	};
}
