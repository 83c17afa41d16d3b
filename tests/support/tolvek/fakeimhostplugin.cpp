/*
 * Wraps a FakeImHost as a plug-in and turns string IDs into calls on it, so a test can drive chats
 * without holding the objects. Lookups go through Find, which picks the main or the peer host and
 * searches it through its proxy; an unknown ID gives no action or an empty result instead of an
 * error. BuildPairedWorld creates the peer host and the wire, so until it has run the peer and
 * wire queries have nothing to report. From Init on, notifications of the main host are also
 * passed to the core's entity manager.
 */
#include "fakeimhostplugin.h"
#include <interfaces/core/icoreproxy.h>
#include <interfaces/core/ientitymanager.h>
#include <interfaces/iinfo.h>
#include <interfaces/interfaceids.h>
#include "fakeimaccount.h"
#include "fakeimentry.h"
#include "fakeimhost.h"
#include "fakeimprotocol.h"
#include "fakeimproxy.h"
#include "fakeimwire.h"

namespace Velnor::TestSupport
{
	const QByteArray FakeImHostPlugin::GeneralClass = "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin";
	const QByteArray FakeImHostPlugin::ProtocolClass = VELNOR_PLUGINCLASS_TOLVEK_PROTOCOL;

	FakeImHostPlugin::FakeImHostPlugin (const QByteArray& id, QObject *parent)
	: FakeHostPlugin { id, {}, {}, parent }
	, Host_ { new FakeImHost { this } }
	{
		Expects_ = { GeneralClass, ProtocolClass };
	}

	TabClasses_t FakeImHostPlugin::GetTabClasses () const
	{
		return {};
	}

	void FakeImHostPlugin::TabOpenRequested (const QByteArray&)
	{
	}

	FakeImHost* FakeImHostPlugin::GetHost () const
	{
		return Host_;
	}

	FakeImHost* FakeImHostPlugin::GetPeer () const
	{
		return Peer_;
	}

	FakeImWire* FakeImHostPlugin::GetWire () const
	{
		return Wire_;
	}

	// Meant to run once: another call would add the same account and entries to Host_ again and
	// replace the pointers to the peer and the wire.
	void FakeImHostPlugin::BuildPairedWorld ()
	{
		const auto protocol = Host_->AddProtocol ("XMPP", "xmpp");
		const auto alice = Host_->AddAccount (protocol, "alice@example.net", "alice@example.net");
		const auto bob = Host_->AddEntry (alice, Tolvek::EntryKindContact, "Bob", "bob@example.org");
		// Each contact gets one resource, so the two ends can be told apart by variant: "laptop"
		// here and "desktop" at the peer.
		bob->Resources_ = QStringList { "laptop" };
		const auto room = Host_->AddEntry (alice, Tolvek::EntryKindRoom,
				"room@conference.example.net", "room@conference.example.net");
		room->Subject_ = "Welcome";
		// Passing the room makes carol its child and participant, as well as an entry of the
		// account.
		Host_->AddEntry (alice, Tolvek::EntryKindParticipant, "carol",
				"room@conference.example.net/carol", room);

		// The peer mirrors the first host: its account is the other side's contact, and its
		// contact is the other side's account.
		Peer_ = new FakeImHost { this };
		const auto peerProtocol = Peer_->AddProtocol ("XMPP", "xmpp");
		const auto bobAccount = Peer_->AddAccount (peerProtocol, "bob@example.org", "bob@example.org");
		const auto aliceAtBob = Peer_->AddEntry (bobAccount, Tolvek::EntryKindContact, "Alice", "alice@example.net");
		aliceAtBob->Resources_ = QStringList { "desktop" };

		// The wire takes both contact entries, so it has to be made after the two hosts are
		// filled.
		Wire_ = new FakeImWire { bob, aliceAtBob, this };
	}

	void FakeImHostPlugin::Init (ICoreProxy_ptr proxy)
	{
		FakeHostPlugin::Init (proxy);
		// Connected only here, so notifications raised before Init stay in the host's list and are
		// not forwarded. The peer host is not connected, and its notifications never reach the
		// entity manager.
		connect (Host_,
				&FakeImHost::notificationRaised,
				this,
				[this] (const Entity& e)
				{
					// Looked up for each notification; without a proxy or an entity manager the
					// notification is only kept by the host.
					if (const auto em = Proxy_ ? Proxy_->GetEntityManager () : nullptr)
						em->HandleEntity (e);
				});
	}

	void FakeImHostPlugin::AddPlugin (QObject *plugin)
	{
		FakeHostPlugin::AddPlugin (plugin);
		// This is where the plug-in gets its messenger proxy and has its hooks connected, after
		// the base class has handled it.
		Host_->AddPlugin (plugin);
	}

	// Added objects that do not implement IInfo have no ID and are left out.
	QStringList FakeImHostPlugin::AddedIds () const
	{
		QStringList result;
		for (const auto object : Added_)
			if (const auto info = qobject_cast<IInfo*> (object))
				result << QString::fromUtf8 (info->GetUniqueID ());
		return result;
	}

	QStringList FakeImHostPlugin::HostLog () const
	{
		return Host_->Log_;
	}

	// Returns null for the peer before BuildPairedWorld. The empty account ID searches all
	// accounts of the host, so if two of them had the same entry ID, the first account's entry
	// would be returned.
	FakeImEntry* FakeImHostPlugin::Find (const QString& entryId, bool peer) const
	{
		const auto host = peer ? Peer_ : Host_;
		if (!host)
			return nullptr;
		return qobject_cast<FakeImEntry*> (host->GetProxy ()->FindEntry (entryId, {}));
	}

	void FakeImHostPlugin::Type (const QString& entryId, const QString& text, bool peer)
	{
		// The entry's own host is used, so text typed for the peer goes through the peer's hooks
		// and tabs.
		if (const auto entry = Find (entryId, peer))
			entry->GetHost ()->Type (entry, text);
	}

	void FakeImHostPlugin::Receive (const QString& entryId, const QString& text)
	{
		if (const auto entry = Find (entryId, false))
			Host_->Receive (entry, text);
	}

	QStringList FakeImHostPlugin::Shown (const QString& entryId, bool peer) const
	{
		const auto entry = Find (entryId, peer);
		return entry ? entry->GetHost ()->Shown (entry) : QStringList {};
	}

	// Takes an account ID, unlike Type and Shown, and gives the texts that reached Dispatch, after
	// commands and hooks have changed them.
	QStringList FakeImHostPlugin::Sent (const QString& accountId, bool peer) const
	{
		const auto host = peer ? Peer_ : Host_;
		if (!host)
			return {};
		const auto account = qobject_cast<FakeImAccount*> (host->GetProxy ()->FindAccount (accountId.toUtf8 ()));
		return account ? account->Sent_ : QStringList {};
	}

	// Groups the calls by kind and not by time: the order holds within one object's list but says
	// nothing about calls on different objects.
	QStringList FakeImHostPlugin::Calls () const
	{
		QStringList protocols;
		QStringList accounts;
		QStringList entries;
		QList<QObject*> seen;
		for (const auto account : Host_->GetAccounts ())
		{
			const auto protocol = qobject_cast<FakeImProtocol*> (account->OwningProtocol ());
			// Accounts may share a protocol. Two accounts on one protocol add its calls once, so
			// they are not counted double.
			if (protocol && !seen.contains (protocol))
			{
				seen << protocol;
				protocols += protocol->Calls_;
			}
			accounts += account->Calls_;
			for (const auto object : account->ListEntries ())
				if (const auto entry = qobject_cast<FakeImEntry*> (object))
					entries += entry->Calls_;
		}
		return protocols + accounts + entries;
	}

	QStringList FakeImHostPlugin::WireRecords () const
	{
		return Wire_ ? Wire_->Records_ : QStringList {};
	}

	int FakeImHostPlugin::WirePending () const
	{
		return Wire_ ? Wire_->Pending () : 0;
	}

	// Counts what the main host raised, whether or not it was forwarded to the entity manager.
	int FakeImHostPlugin::NotificationCount () const
	{
		return Host_->Notifications_.size ();
	}
}

namespace Velnor::TestSupport
{
	namespace
	{
		// Wraps each icon in a QVariant, so the list can be returned by a method that is invoked
		// by name.
		QVariantList ToVariants (const QList<QIcon>& icons)
		{
			QVariantList result;
			for (const auto& icon : icons)
				result << QVariant::fromValue (icon);
			return result;
		}
	}

	void FakeImHostPlugin::ReceiveInRoom (const QString& participantId, const QString& text)
	{
		// The empty variant and false keep Receive's defaults; the final true asks for delivery in
		// the room instead of a private chat.
		if (const auto entry = Find (participantId, false))
			Host_->Receive (entry, text, {}, false, true);
	}

	void FakeImHostPlugin::ChangeStatus (const QString& entryId, const QString& text)
	{
		// The state is always SAway and only the text varies. No variant is passed, so the entry's
		// resources stay as they are.
		if (const auto entry = Find (entryId, false))
			Host_->ChangeStatus (entry, { Tolvek::SAway, text });
	}

	QVariantList FakeImHostPlugin::CollectIcons (const QString& entryId)
	{
		const auto entry = Find (entryId, false);
		return entry ? ToVariants (Host_->CollectIcons (entry)) : QVariantList {};
	}

	QVariantList FakeImHostPlugin::CollectedIcons (const QString& entryId) const
	{
		// Reads the stored result without running the hook. An ID that was never collected gives
		// an empty list and is not added to the map.
		return ToVariants (Host_->CollectedIcons_.value (entryId));
	}

	QStringList FakeImHostPlugin::ProxyCalls () const
	{
		return Host_->GetProxy ()->Calls_;
	}
}
