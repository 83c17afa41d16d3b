/*
 * Keeps an account in memory whose requests are logged in Calls_ and answered from public members
 * that a test sets beforehand. Entries are held by guarded pointers and leave the list either by
 * destruction or through DropEntry; both paths end in removedCLItems. Pending requests and
 * discovery sessions are created as children of the account and remembered, so a test can fetch
 * and answer them later.
 */
#include "fakeimaccount.h"
#include "fakeimentry.h"
#include "fakeimprotocol.h"

namespace Velnor::TestSupport
{
	FakeImDiscoSession::FakeImDiscoSession (QObject *parent, bool isSession)
	: SwitchableInterfaces { parent }
	{
		Offer<Tolvek::ISDSession> (this, isSession);
	}

	void FakeImDiscoSession::StartDiscovery (const QString& target)
	{
		Started_ << target;
	}

	FakeImAccount::FakeImAccount (FakeImProtocol *protocol, const QString& name,
			const QByteArray& id, QObject *parent)
	: SwitchableInterfaces { parent }
	, Protocol_ { protocol }
	, Name_ { name }
	, Id_ { id }
	{
		setObjectName (QString::fromUtf8 (id));
		Offer<Tolvek::IExtSelfInfoAccount> (this);
		Offer<Tolvek::IHaveServiceDiscovery> (this);
		Offer<Tolvek::ISupportLastActivity> (this);
		Offer<Tolvek::ISupportNonRoster> (this);
	}

	void FakeImAccount::AddEntry (FakeImEntry *entry)
	{
		Entries_ << entry;
		connect (entry,
				&QObject::destroyed,
				this,
				[this] (QObject *object)
				{
					// QPointers are already cleared when destroyed() is emitted, so the dying
					// entry is found as null. Receivers get a bare QObject whose derived parts are
					// gone and may use it only as an address.
					Entries_.removeAll (nullptr);
					emit removedCLItems ({ object });
				});
	}

	void FakeImAccount::DropEntry (FakeImEntry *entry)
	{
		// An entry that is not listed, or was dropped before, causes no signal.
		if (!Entries_.removeAll (entry))
			return;
		// Without this, destroying the dropped entry later would announce its removal a second
		// time.
		disconnect (entry, &QObject::destroyed, this, nullptr);
		emit removedCLItems ({ entry });
	}

	FakeImEntry* FakeImAccount::FindEntry (const QString& id) const
	{
		for (const auto& entry : Entries_)
			if (entry && entry->Id_ == id)
				return entry;
		return nullptr;
	}

	FakeImPending* FakeImAccount::LastPending () const
	{
		// Also null if the newest object was destroyed, even while older ones live.
		return Pending_.isEmpty () ? nullptr : Pending_.last ().data ();
	}

	QObject* FakeImAccount::AsObject ()
	{
		return this;
	}

	QObject* FakeImAccount::OwningProtocol () const
	{
		return Protocol_;
	}

	QList<QObject*> FakeImAccount::ListEntries () const
	{
		QList<QObject*> result;
		for (const auto& entry : Entries_)
			if (entry)
				result << entry.data ();
		return result;
	}

	QString FakeImAccount::AccountName () const
	{
		return Name_;
	}

	QByteArray FakeImAccount::AccountId () const
	{
		return Id_;
	}

	Tolvek::EntryStatus FakeImAccount::OwnStatus () const
	{
		return Status_;
	}

	void FakeImAccount::SetOwnStatus (const Tolvek::EntryStatus& status)
	{
		Calls_ << QString { "SetOwnStatus:%1:%2" }.arg (status.State_).arg (status.StatusText_);
		Status_ = status;
	}

	QIcon FakeImAccount::OwnIcon () const
	{
		return OwnIcon_;
	}

	QObject* FakeImAccount::OpenDiscoSession ()
	{
		Calls_ << "OpenDiscoSession";
		// With MakesDiscoSessions_ off, the caller still gets a non-null object, but one that does
		// not offer ISDSession.
		const auto session = new FakeImDiscoSession { this, MakesDiscoSessions_ };
		DiscoSessions_ << session;
		return session;
	}

	QObject* FakeImAccount::RequestLastActivity (QObject *entry, const QString& variant)
	{
		// A null entry leaves its field empty: variant "home" logs "RequestLastActivity::home".
		Calls_ << "RequestLastActivity:" + (entry ? entry->objectName () : QString {}) + ":" + variant;
		if (!GivesPending_)
			return nullptr;
		const auto pending = new FakeImPending { this };
		Pending_ << pending;
		return pending;
	}

	QObject* FakeImAccount::RequestLastActivityById (const QString& id)
	{
		Calls_ << "RequestLastActivityById:" + id;
		if (!GivesPending_)
			return nullptr;
		const auto pending = new FakeImPending { this };
		Pending_ << pending;
		return pending;
	}

	QObject* FakeImAccount::EntryForId (const QString& id)
	{
		Calls_ << "EntryForId:" + id;
		return NonRoster_.value (id);
	}

	void FakeImAccount::gotSDSession (QObject *session)
	{
		Calls_ << "gotSDSession:" + QString { session ? "session" : "null" };
		// Null is stored too, keeping one item per call.
		GotSessions_ << session;
	}
}
