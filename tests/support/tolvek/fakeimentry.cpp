/*
 * Implements an entry that answers from its public members, and the pending object its requests
 * return. Requests and changes append a line to Calls_ and mostly do nothing more, so the test
 * decides if and when a reply comes. A reply goes through the pending object's Answer methods or
 * the entry's Update methods, which store the data first and then emit the signal. Version data is
 * written into the asking entry, which the pending object finds as its QObject parent.
 */
#include "fakeimentry.h"
#include "fakeimaccount.h"
#include "fakeimhost.h"
#include "fakeimmessage.h"

namespace Velnor::TestSupport
{
	FakeImPending::FakeImPending (QObject *parent, const QString& variant)
	: SwitchableInterfaces { parent }
	, Variant_ { variant }
	{
		Offer<Tolvek::IPendingPing> (this);
		Offer<Tolvek::IPendingLastActivityRequest> (this);
	}

	int FakeImPending::RoundTripMs () const
	{
		return RoundTripMs_;
	}

	int FakeImPending::ElapsedSeconds () const
	{
		return ElapsedSeconds_;
	}

	Tolvek::IPendingLastActivityRequest::Context FakeImPending::RequestContext () const
	{
		return Context_;
	}

	void FakeImPending::AnswerPing (int ms)
	{
		// Stored before the signal, so a slot that calls RoundTripMs () reads the same value it
		// was passed.
		RoundTripMs_ = ms;
		emit replyReceived (ms);
	}

	void FakeImPending::AnswerLastActivity (int seconds, Context context)
	{
		// The signal carries no arguments, so receivers have to read both values from the getters;
		// they must be set by then.
		ElapsedSeconds_ = seconds;
		Context_ = context;
		emit gotLastActivity ();
	}

	void FakeImPending::AnswerVersion (const QVariantMap& info)
	{
		// A pending object made by an account has no entry as its parent; then nothing is stored
		// and only the signal is emitted.
		if (const auto entry = qobject_cast<FakeImEntry*> (parent ()))
		{
			// Merges instead of replacing: known {a: 1, b: 2} with new {b: 3} becomes {a: 1, b:
			// 3}. A variant not seen before starts with an empty map.
			auto& known = entry->ClientInfo_ [Variant_];
			for (auto i = info.begin (); i != info.end (); ++i)
				known [i.key ()] = i.value ();
		}
		emit versionReceived ();
	}

	// No parent is passed to the base class, so neither host, account nor room deletes the entry.
	// Account and room are guarded pointers, but the host is a plain one and must outlive its use
	// here.
	FakeImEntry::FakeImEntry (FakeImHost *host, FakeImAccount *account, int kind,
			const QString& name, const QString& id, FakeImEntry *room)
	: Host_ { host }
	, Account_ { account }
	, Kind_ { kind }
	, Room_ { room }
	, Name_ { name }
	, Id_ { id }
	{
		setObjectName (id);
		// Every entry has the room interfaces in its C++ type, so this flag is what tells rooms
		// from contacts and participants when an interface is asked for.
		const bool isRoom = kind == Tolvek::EntryKindRoom;
		Offer<Tolvek::IMUCEntry> (this, isRoom);
		Offer<Tolvek::IMUCPerms> (this, isRoom);
		Offer<Tolvek::IMetaInfoEntry> (this);
		Offer<Tolvek::IHaveQueriableVersion> (this);
		Offer<Tolvek::IHaveEntityTime> (this);
		Offer<Tolvek::IHavePings> (this);
		Offer<Tolvek::IHaveDirectedStatus> (this);
	}

	FakeImHost* FakeImEntry::GetHost () const
	{
		return Host_;
	}

	FakeImPending* FakeImEntry::LastPending () const
	{
		return Pending_.isEmpty () ? nullptr : Pending_.last ().data ();
	}

	void FakeImEntry::UpdateMetaInfo (const QList<QPair<QString, QVariant>>& info)
	{
		// Replaces the whole list, unlike the client information, which is merged key by key.
		MetaInfo_ = info;
		emit vcardUpdated ();
	}

	void FakeImEntry::UpdateEntityTime (const QString& variant, const QVariantMap& info)
	{
		// Time and version data share one map per variant, so merging keeps the version keys
		// already there.
		auto& known = ClientInfo_ [variant];
		for (auto i = info.begin (); i != info.end (); ++i)
			known [i.key ()] = i.value ();
		emit entityTimeUpdated ();
	}

	FakeImEntry* FakeImEntry::GetRoom () const
	{
		return Room_;
	}

	void FakeImEntry::AddParticipant (FakeImEntry *participant)
	{
		Participants_ << participant;
	}

	void FakeImEntry::AppendHistory (FakeImMessage *message)
	{
		History_ << message;
	}

	QObject* FakeImEntry::AsObject ()
	{
		return this;
	}

	Tolvek::IAccount* FakeImEntry::OwningAccount () const
	{
		return Account_.data ();
	}

	int FakeImEntry::EntryKind () const
	{
		return Kind_;
	}

	QString FakeImEntry::DisplayName () const
	{
		return Name_;
	}

	QString FakeImEntry::EntryId () const
	{
		return Id_;
	}

	QString FakeImEntry::VisibleId () const
	{
		// Without a separate visible ID, the entry ID is shown.
		return VisibleId_.isEmpty () ? Id_ : VisibleId_;
	}

	QStringList FakeImEntry::EntryResources () const
	{
		return Resources_;
	}

	Tolvek::IMessage* FakeImEntry::MakeOutgoingMessage (Tolvek::IMessage::Type type,
			const QString& variant, const QString& body)
	{
		Calls_ << "MakeOutgoingMessage:" + body;
		// Only creates the message. It is neither sent nor added to the history here;
		// AppendHistory is a separate step.
		const auto message = new FakeImMessage { Host_, Tolvek::IMessage::Direction::Out,
				type, this, this, body };
		message->Variant_ = variant;
		return message;
	}

	Tolvek::ICLEntry* FakeImEntry::ParentCLEntry () const
	{
		// Null for an entry made without a room, and also once the room is destroyed.
		return Room_.data ();
	}

	QList<Tolvek::IMessage*> FakeImEntry::ChatHistory () const
	{
		QList<Tolvek::IMessage*> result;
		// Destroyed messages are skipped, so callers never get null items.
		for (const auto& message : History_)
			if (message)
				result << message.data ();
		return result;
	}

	QVariantMap FakeImEntry::ClientInfo (const QString& variant) const
	{
		// value () gives an empty map for an unknown variant and, unlike operator[], adds nothing.
		return ClientInfo_.value (variant);
	}

	QString FakeImEntry::RoomSubject () const
	{
		return Subject_;
	}

	void FakeImEntry::SetRoomSubject (const QString& subject)
	{
		Calls_ << "SetRoomSubject:" + subject;
		// Takes effect at once, so RoomSubject returns the new text; leaving, inviting and
		// changing the nick are only logged.
		Subject_ = subject;
	}

	QList<QObject*> FakeImEntry::ListParticipants ()
	{
		QList<QObject*> result;
		for (const auto& participant : Participants_)
			if (participant)
				result << participant.data ();
		for (const auto& object : OtherParticipants_)
			if (object)
				result << object.data ();
		return result;
	}

	void FakeImEntry::LeaveRoom (const QString& message)
	{
		// The room stays in the account's list and keeps its participants. A test that needs it
		// gone calls DropEntry on the account.
		Calls_ << "LeaveRoom:" + message;
	}

	void FakeImEntry::SetOwnNick (const QString& nick)
	{
		Calls_ << "SetOwnNick:" + nick;
	}

	QString FakeImEntry::ParticipantRealId (QObject *participant) const
	{
		return RealIds_.value (participant);
	}

	QVariantMap FakeImEntry::RoomJoinData () const
	{
		return JoinData_;
	}

	void FakeImEntry::InviteToRoom (const QString& id, const QString& reason)
	{
		Calls_ << "InviteToRoom:" + id + ":" + reason;
	}

	QMap<QByteArray, QList<QByteArray>> FakeImEntry::PossiblePerms () const
	{
		return Perms_;
	}

	Tolvek::IMUCPerms::Perm_t FakeImEntry::KickPerm () const
	{
		return KickPerm_;
	}

	Tolvek::IMUCPerms::Perm_t FakeImEntry::BanPerm () const
	{
		return BanPerm_;
	}

	bool FakeImEntry::MayChangePerm (QObject*, const QByteArray&, const QByteArray&) const
	{
		// One flag answers for every participant and permission; the arguments are ignored.
		return MayChangePerm_;
	}

	void FakeImEntry::SetPerm (QObject *participant, const QByteArray& permClass,
			const QByteArray& perm, const QString& reason)
	{
		// An object that is not a FakeImEntry is logged with an empty name, as in
		// "SetPerm::role:none:spam". No permission data changes.
		const auto entry = qobject_cast<FakeImEntry*> (participant);
		Calls_ << "SetPerm:" + (entry ? entry->Name_ : QString {}) + ":" +
				QString::fromUtf8 (permClass) + ":" + QString::fromUtf8 (perm) + ":" + reason;
	}

	QString FakeImEntry::PermDisplayName (const QByteArray& perm) const
	{
		// A permission without a scripted name is shown as its own identifier.
		return PermNames_.value (perm, QString::fromUtf8 (perm));
	}

	void FakeImEntry::SetPermById (const QString& id, const QByteArray& permClass,
			const QByteArray& perm, const QString& reason)
	{
		Calls_ << "SetPermById:" + id + ":" + QString::fromUtf8 (permClass) + ":" +
				QString::fromUtf8 (perm) + ":" + reason;
	}

	QList<QPair<QString, QVariant>> FakeImEntry::MetaInfo () const
	{
		return MetaInfo_;
	}

	QObject* FakeImEntry::RequestVersion (const QString& variant)
	{
		// Logged before the check, so a request that returns null still leaves its trace.
		Calls_ << "RequestVersion:" + variant;
		if (!GivesPending_)
			return nullptr;
		const auto pending = new FakeImPending { this, variant };
		Pending_ << pending;
		return pending;
	}

	void FakeImEntry::RequestEntityTime (const QString& variant)
	{
		// There is no pending object for this request; a test replies with UpdateEntityTime.
		Calls_ << "RequestEntityTime:" + variant;
	}

	QObject* FakeImEntry::SendPing (const QString& variant)
	{
		Calls_ << "SendPing:" + variant;
		if (!GivesPending_)
			return nullptr;
		const auto pending = new FakeImPending { this, variant };
		Pending_ << pending;
		return pending;
	}

	void FakeImEntry::SendDirectedStatus (const Tolvek::EntryStatus& status, const QString& variant)
	{
		// The text and variant are filled in by one call, so a "%3" inside the status text is not
		// replaced by the variant.
		Calls_ << QString { "SendDirectedStatus:%1:%2:%3" }
				.arg (status.State_).arg (status.StatusText_, variant);
	}
}
