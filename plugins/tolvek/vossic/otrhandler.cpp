/*
 * Passes chat messages through libotr and keeps its keys, fingerprints and instance tags on disk.
 * Outgoing text enters through HandleMessageCreated and incoming text through HandleGotMessage;
 * libotr answers through the callback table from MakeOps, with the handler itself as opdata.
 * Questions that arise inside a callback are queued until libotr has returned. Contacts waiting
 * for a private key are held in QueryAfterKey_ and get a query when generation ends. A file
 * refused at start is listed in RefusedFiles_ and not overwritten during the run.
 */
#include "otrhandler.h"
#include <stdexcept>
#include <sys/stat.h>
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFutureWatcher>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QtConcurrentRun>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/iextselfinfoaccount.h>
#include <interfaces/tolvek/iprotocol.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/sys/paths.h>
#include <util/xpc/util.h>
extern "C"
{
#include <libotr/auth.h>
#include <libotr/instag.h>
#include <libotr/tlv.h>
}
#include "authenticator.h"
#include "otrfilereader.h"
#include "privkeywriter.h"

namespace Velnor::Tolvek::Vossic
{
	/** Counts how deep libotr calls nest; with all user questions queued the
	 * depth never passes 1.
	 */
	class LibotrCall
	{
		OtrHandler * const H_;
	public:
		explicit LibotrCall (OtrHandler *h)
		: H_ { h }
		{
			// The maximum sees the depth after the increment: from 0 a call gives 1, one nested
			// inside it would give 2, and the maximum stays when the destructor lowers the depth.
			H_->MaxLibotrDepth_ = std::max (H_->MaxLibotrDepth_, ++H_->LibotrDepth_);
		}

		~LibotrCall ()
		{
			--H_->LibotrDepth_;
		}
	};

	namespace
	{
		// Versions 2 and 3 are accepted, and a whitespace tag or an OTR error starts the key
		// exchange. Encryption is not required, so plain text can go out before a private
		// conversation stands.
		constexpr OtrlPolicy Policy = OTRL_POLICY_ALLOW_V2 | OTRL_POLICY_ALLOW_V3 |
				OTRL_POLICY_SEND_WHITESPACE_TAG | OTRL_POLICY_WHITESPACE_START_AKE |
				OTRL_POLICY_ERROR_START_AKE;

		const char * const HiddenProp = "Tolvek/HiddenMessage";

		// A void pointer carries no type, so what is given to libotr as opdata must be an
		// OtrHandler pointer and not one to a base class.
		OtrHandler* H (void *opdata)
		{
			return static_cast<OtrHandler*> (opdata);
		}

		QString AccountText (const QByteArray& id)
		{
			return QString::fromUtf8 (id.constData ());
		}

		// Owned UTF-8 copies of the names libotr finds a conversation by. The object must outlive
		// a call that is given its constData () pointers.
		struct Names
		{
			QByteArray Account_;
			QByteArray Protocol_;
			QByteArray Entry_;
		};

		// Gives nothing when the entry, its account or its protocol is absent, so callers have to
		// test the result before they turn to libotr. A null entry is accepted.
		std::optional<Names> NamesOf (ICLEntry *entry)
		{
			const auto account = entry ? entry->OwningAccount () : nullptr;
			const auto protocol = account ? qobject_cast<IProtocol*> (account->OwningProtocol ()) : nullptr;
			if (!protocol)
				return {};
			return Names { account->AccountId (), protocol->ProtocolId (), entry->EntryId ().toUtf8 () };
		}

		void InjectNotice (void *opdata, ConnContext *context, const QString& text)
		{
			H (opdata)->InjectMsg (QString::fromUtf8 (context->accountname),
					QString::fromUtf8 (context->username),
					text, false, IMessage::Direction::In, IMessage::Type::ServiceMessage);
		}

		// Builds the table through which libotr calls back. The lambdas capture nothing, as C
		// function pointers require, and reach the handler through opdata; members not set here
		// stay null from the empty initializer.
		OtrlMessageAppOps MakeOps ()
		{
			OtrlMessageAppOps ops {};
			ops.policy = [] (void*, ConnContext*) { return Policy; };
			ops.create_privkey = [] (void *opdata, const char *accountname, const char *protocol)
					{ H (opdata)->RequestPrivkey (accountname, protocol); };
			ops.is_logged_in = [] (void *opdata, const char *accountname, const char*, const char *recipient)
					{ return H (opdata)->IsLoggedIn (QString::fromUtf8 (accountname), QString::fromUtf8 (recipient)); };
			// Messages libotr produces itself, such as the steps of a key exchange, go out marked
			// as hidden.
			ops.inject_message = [] (void *opdata, const char *accountname,
					const char*, const char *recipient, const char *message)
					{
						H (opdata)->InjectMsg (QString::fromUtf8 (accountname), QString::fromUtf8 (recipient),
								QString::fromUtf8 (message), true,
								IMessage::Direction::Out, IMessage::Type::ChatMessage);
					};
			ops.update_context_list = [] (void*) {};
			ops.new_fingerprint = [] (void *opdata, OtrlUserState, const char *accountname,
					const char*, const char *username, unsigned char fingerprint [20])
					{ H (opdata)->NotifyNewFingerprint (accountname, username, fingerprint); };
			ops.write_fingerprints = [] (void *opdata) { H (opdata)->writeFingerprints (); };
			ops.gone_secure = [] (void *opdata, ConnContext *context)
					{ InjectNotice (opdata, context, OtrHandler::tr ("Private conversation started")); };
			ops.gone_insecure = [] (void *opdata, ConnContext *context)
					{ InjectNotice (opdata, context, OtrHandler::tr ("Private conversation lost")); };
			ops.still_secure = [] (void *opdata, ConnContext *context, int)
					{ InjectNotice (opdata, context, QObject::tr ("Private conversation refreshed")); };
			ops.account_name = [] (void *opdata, const char *account, const char*) -> const char*
					{
						const auto& name = H (opdata)->GetAccountName (QString::fromUtf8 (account)).toUtf8 ();
						// libotr uses the name after this call returns, so it gets a heap copy
						// with the terminating zero: a name of 3 bytes takes 4. The delete [] in
						// account_name_free has to match this new [].
						const auto copy = new char [name.size () + 1];
						std::copy (name.constData (), name.constData () + name.size () + 1, copy);
						return copy;
					};
			ops.account_name_free = [] (void*, const char *name) { delete [] name; };
			ops.handle_smp_event = [] (void *opdata, OtrlSMPEvent event, ConnContext *context,
					unsigned short progress, char *question)
					{ H (opdata)->HandleSmpEvent (event, context, progress, QString::fromUtf8 (question)); };
			ops.handle_msg_event = &OTR::HandleMsgEvent;
			ops.create_instag = [] (void *opdata, const char *accountname, const char *protocol)
					{ H (opdata)->CreateInstag (accountname, protocol); };
			ops.timer_control = [] (void *opdata, unsigned int interval) { H (opdata)->SetPollInterval (interval); };
			return ops;
		}
	}

	// An id x1 with the name Ann gives "Ann (x1)", while equal strings are shown once. Both values
	// go into one arg () call, so a percent sign in the name is not taken for a placeholder.
	QString GetVisibleName (ICLEntry *entry)
	{
		const auto& id = entry->VisibleId ();
		const auto& name = entry->DisplayName ();
		return id == name ? id : QString { "%1 (%2)" }.arg (name, id);
	}

	// The account's own icon wins, then the protocol's; without either the result is a null icon.
	QIcon GetAccountIcon (IAccount *account)
	{
		if (const auto self = qobject_cast<IExtSelfInfoAccount*> (account->AsObject ()))
		{
			const auto& icon = self->OwnIcon ();
			if (!icon.isNull ())
				return icon;
		}
		const auto protocol = qobject_cast<IProtocol*> (account->OwningProtocol ());
		return protocol ? protocol->ProtocolIcon () : QIcon {};
	}

	// Loads the stored state before the poll timer starts. A refused file does not stop
	// construction: its name is remembered, and later saves leave it alone.
	OtrHandler::OtrHandler (ICoreProxy_ptr proxy, IProxyObject *hostProxy, const QString& dir)
	: CoreProxy_ { std::move (proxy) }
	, HostProxy_ { hostProxy }
	, OtrDir_ { Util::CreateIfNotExists (dir) }
	, UserState_ { otrl_userstate_create () }
	, Ops_ { MakeOps () }
	, PollTimer_ { new QTimer { this } }
	{
		ReadKeys ();
		ReadOtrFile ("fingerprints", [this] (std::FILE *file)
				{ otrl_privkey_read_fingerprints_FILEp (UserState_, file, nullptr, nullptr); });
		ReadOtrFile ("instags", [this] (std::FILE *file) { otrl_instag_read_FILEp (UserState_, file); });

		connect (PollTimer_, &QTimer::timeout, this, &OtrHandler::pollOTR);
		SetPollInterval (otrl_message_poll_get_default_interval (UserState_));
	}

	// Generation is ended first because the pending key is given back through the user state,
	// which is freed last.
	OtrHandler::~OtrHandler ()
	{
		CancelGeneration ();
		// The records own the actions and menus, which are our children too.
		Entry2Actions_.clear ();
		otrl_userstate_free (UserState_);
	}

	// Blocks the caller until a running calculation is over; without one it does nothing.
	void OtrHandler::CancelGeneration ()
	{
		if (!Generation_)
			return;
		// libotr's calculation cannot be stopped: wait for it, then drop its key.
		const auto watcher = std::exchange (Generation_, nullptr);
		// With the handler disconnected, FinishGeneration cannot run on a key that is about to be
		// cancelled. The wait has to come before the cancelling, since the worker thread still
		// uses the key.
		watcher->disconnect (this);
		watcher->waitForFinished ();
		otrl_privkey_generate_cancelled (UserState_, PendingKey_);
		PendingKey_ = nullptr;
		IsGenerating_ = false;
		delete watcher;
	}

	OtrlUserState OtrHandler::GetUserState () const
	{
		return UserState_;
	}

	QString OtrHandler::GetOTRFilename (const QString& name) const
	{
		return OtrDir_.absoluteFilePath (name);
	}

	// The reader borrows the file, which is closed when the opening goes out of scope. A missing
	// file is skipped silently, while a refused one is noted for SaveOtrFile.
	void OtrHandler::ReadOtrFile (const QString& name, const std::function<void (std::FILE*)>& read)
	{
		const auto& opening = OpenOtrFile (GetOTRFilename (name));
		if (opening.Refused_)
			RefusedFiles_ << name;
		else if (opening.File_)
			read (opening.File_.get ());
	}

	// Runs at start and again in FinishGeneration after a failed save. A missing, refused or empty
	// file does not reach libotr's reader and leaves the keys in memory as they were, which is why
	// the second use forgets them beforehand.
	void OtrHandler::ReadKeys ()
	{
		ReadOtrFile ("privkey", [this] (std::FILE *file)
				{
					// An empty file holds no keys; libotr would report whatever errno held.
					struct stat st {};
					if (!::fstat (::fileno (file), &st) && !st.st_size)
						return;
					if (const auto err = otrl_privkey_read_FILEp (UserState_, file))
						RefuseUnreadableKeys (err);
				});
	}

	// Bars the key file from saves and tells the user once. A further failed read is logged but
	// raises no second notification, because the name is already listed.
	void OtrHandler::RefuseUnreadableKeys (gcry_error_t err)
	{
		const auto& path = GetOTRFilename ("privkey");
		const auto& reason = QString::fromUtf8 (gcry_strerror (err));
		qWarning () << Q_FUNC_INFO << "cannot read the private keys" << path << ":" << reason;
		// The file may hold keys libotr could not take: it stays as it is for this run.
		if (RefusedFiles_.contains ("privkey"))
			return;
		RefusedFiles_ << "privkey";
		CoreProxy_->GetEntityManager ()->HandleEntity (Util::MakeNotification ("Tolvek Vossic",
				tr ("The private keys could not be read from %1: %2. The file is kept as it is; "
					"keys made or removed now are not saved.")
					.arg (path.toHtmlEscaped (), reason.toHtmlEscaped ()),
				Priority::PriorityCritical));
	}

	// Common way to disk for the OTR files: save gets the full path and reports trouble by
	// throwing. The failure text needs a %1 for the reason. False means refused or failed, and the
	// caller decides what follows for the state in memory.
	bool OtrHandler::SaveOtrFile (const QString& name, const char *what, const QString& failure,
			const std::function<void (const QString&)>& save)
	{
		// The refusal throws inside the same block as the writing, so both end in one log line and
		// one critical notification.
		try
		{
			// What was not read stays as it is: it may hold what the user would lose.
			if (RefusedFiles_.contains (name))
				throw std::runtime_error { "the file was not read at start, it is kept as it is" };
			save (GetOTRFilename (name));
			return true;
		}
		catch (const std::exception& e)
		{
			qWarning () << Q_FUNC_INFO << "cannot write" << what << ":" << e.what ();
			CoreProxy_->GetEntityManager ()->HandleEntity (Util::MakeNotification ("Tolvek Vossic",
					failure.arg (QString::fromUtf8 (e.what ()).toHtmlEscaped ()),
					Priority::PriorityCritical));
			return false;
		}
	}

	// libotr makes the tag and writes it out in one call, so it needs a stream even when the real
	// file is off limits. If the writer did not run, generated is still false and /dev/null serves
	// as the stream.
	void OtrHandler::CreateInstag (const char *accountname, const char *protocol)
	{
		bool generated = false;
		SaveOtrFile ("instags", "instance tags", tr ("Instance tags could not be saved: %1"),
				[&] (const QString& path)
				{
					WritePrivateFile (path, "instance tags",
							[&] (std::FILE *file)
							{
								// Set before the call: once libotr has been asked, a failed write
								// must not lead to a second tag below.
								generated = true;
								return !otrl_instag_generate_FILEp (UserState_, file, accountname, protocol);
							});
				});
		if (generated)
			return;
		// The account needs its tag for this run all the same.
		if (const File_ptr sink { std::fopen ("/dev/null", "w") })
			otrl_instag_generate_FILEp (UserState_, sink.get (), accountname, protocol);
	}

	// Called by the constructor and by libotr through timer_control. The timer counts
	// milliseconds, so 60 seconds become 60000; 0 leaves it stopped.
	void OtrHandler::SetPollInterval (unsigned int seconds)
	{
		if (PollTimer_->isActive ())
			PollTimer_->stop ();
		if (seconds)
			PollTimer_->start (seconds * 1000);
	}

	// Lets libotr drop expired data. During the call it may come back through timer_control and
	// change the very timer that led here.
	void OtrHandler::pollOTR ()
	{
		LibotrCall call { this };
		otrl_message_poll (UserState_, &Ops_, this);
	}

	// A contact without an action record counts as disabled.
	bool OtrHandler::IsOtrEnabled (QObject *entry) const
	{
		const auto pos = Entry2Actions_.find (entry);
		return pos != Entry2Actions_.end () && pos->ToggleOtr_->isChecked ();
	}

	// Marks a local notice so that HandleGotMessage lets it pass. The pointer is just a key; the
	// destroyed handler removes it if the message dies unseen, or a new object at the same address
	// could be taken for it.
	void OtrHandler::RememberInjected (QObject *msg)
	{
		InjectedMsgs_ << msg;
		connect (msg, &QObject::destroyed, this, [this, msg] { InjectedMsgs_.remove (msg); });
	}

	// Replaces the outgoing text with what libotr wants sent. The readable text is parked in
	// Msg2OrigText_ until HandleGotMessage puts it back. Contacts with OTR switched off leave
	// before libotr is involved.
	void OtrHandler::HandleMessageCreated (const IHookProxy_ptr& proxy, IMessage *msg)
	{
		const auto entryObj = msg->PeerObject ();
		if (!IsOtrEnabled (entryObj))
			return;

		const auto names = NamesOf (qobject_cast<ICLEntry*> (entryObj));
		if (!names)
			return;

		char *newMsg = nullptr;
		gcry_error_t err = 0;
		{
			LibotrCall call { this };
			// Set before the call because RequestPrivkey, running inside it, reads this to learn
			// who should get a query later.
			CurrentPeer_ = entryObj ? qobject_cast<ICLEntry*> (entryObj)->EntryId () : QString {};
			err = otrl_message_sending (UserState_, &Ops_, this,
					names->Account_.constData (), names->Protocol_.constData (), names->Entry_.constData (),
					OTRL_INSTAG_BEST, msg->MessageText ().toUtf8 ().constData (), nullptr, &newMsg,
					OTRL_FRAGMENT_SEND_SKIP, nullptr, nullptr, nullptr);
		}

		// Cancelling keeps a message that libotr failed on from leaving as plain text.
		if (err)
		{
			qWarning () << Q_FUNC_INFO << "OTR error occured, aborting";
			proxy->CancelDefault ();
		}

		// newMsg is null when the text may go as it is. Otherwise the original has to be stored
		// before SetMessageText overwrites it.
		if (newMsg)
		{
			const auto obj = msg->AsObject ();
			if (!Msg2OrigText_.contains (obj))
				connect (obj, &QObject::destroyed, this, [this, obj] { Msg2OrigText_.remove (obj); });
			Msg2OrigText_ [obj] = msg->MessageText ();
			msg->SetMessageText (QString::fromUtf8 (newMsg));
			msg->OtrProcessed_ = true;
		}
		otrl_message_free (newMsg);
	}

	// Decides what becomes of a reported message. Injected notices pass once, outgoing messages
	// get their readable text back, and incoming chat messages go through libotr; other kinds are
	// left alone.
	void OtrHandler::HandleGotMessage (const IHookProxy_ptr& proxy, QObject *message)
	{
		if (InjectedMsgs_.remove (message))
			return;

		const auto msg = qobject_cast<IMessage*> (message);
		if (!msg)
		{
			qWarning () << Q_FUNC_INFO << message << "doesn't implement IMessage";
			return;
		}

		// A bypassed message is not given to libotr, yet one that starts with ?OTR is still
		// cancelled and hidden.
		if (msg->OtrBypass_)
		{
			if (msg->MessageText ().startsWith ("?OTR"))
			{
				proxy->CancelDefault ();
				message->setProperty (HiddenProp, true);
			}
			return;
		}

		// The take () also drops the stored text, so a second report of the same message falls
		// through to the checks below, which leave outgoing messages alone.
		if (msg->MessageDirection () == IMessage::Direction::Out &&
				Msg2OrigText_.contains (message))
		{
			msg->SetMessageText (Msg2OrigText_.take (message));
			return;
		}

		if (msg->MessageType () != IMessage::Type::ChatMessage ||
				msg->MessageDirection () != IMessage::Direction::In)
			return;

		const QPointer<QObject> entryObj { msg->ParentEntryObject () };
		const auto entry = qobject_cast<ICLEntry*> (entryObj);
		if (!entry || entry->EntryKind () == 1)
			return;
		const auto names = NamesOf (entry);
		if (!names)
			return;

		// The callbacks and notices below run other code, which may delete the message or its
		// entry, so both are watched and tested again before use.
		const QPointer<QObject> guard { message };
		const auto& text = msg->MessageText ();
		char *newMsg = nullptr;
		OtrlTLV *tlvs = nullptr;
		int ignore = 0;
		{
			LibotrCall call { this };
			CurrentPeer_ = entry->EntryId ();
			ignore = otrl_message_receiving (UserState_, &Ops_, this,
					names->Account_.constData (), names->Protocol_.constData (), names->Entry_.constData (),
					text.toUtf8 ().constData (), &newMsg, &tlvs, nullptr, nullptr, nullptr);
		}

		// The flag has to be read before the list is freed. A message without such records leaves
		// the list null, which both calls accept.
		const bool disconnected = otrl_tlv_find (tlvs, OTRL_TLV_DISCONNECTED);
		otrl_tlv_free (tlvs);
		if (disconnected && entryObj)
			InjectMsg (AccountText (names->Account_), entry->EntryId (),
					tr ("%1 has ended the private conversation with you, you should do the same.")
						.arg (GetVisibleName (entry).toHtmlEscaped ()),
					false, IMessage::Direction::In, IMessage::Type::ServiceMessage);

		// With either object gone there is nothing left to change, but newMsg still belongs to
		// this method.
		if (!guard || !entryObj)
		{
			otrl_message_free (newMsg);
			return;
		}

		// libotr asks to ignore the message and offers no new text. Since it does not start with
		// ?OTR, it stays visible as it came.
		if (ignore && !newMsg && !text.startsWith ("?OTR"))
			return;

		if (ignore)
		{
			proxy->CancelDefault ();
			message->setProperty (HiddenProp, true);
		}

		// A key exchange step has ignore set and no newMsg, so it was just hidden. An encrypted
		// "hi" comes with ignore 0 and newMsg "hi", which replaces the text. A plain "hi" with
		// neither returns unchanged.
		if (newMsg)
		{
			msg->SetMessageText (QString::fromUtf8 (newMsg));
			otrl_message_free (newMsg);
		}
		else if (!ignore)
			return;

		// Reached when libotr changed or hid the message, so OTR is switched on for the contact
		// unless the message ended the conversation. The record must exist before its action is
		// used.
		msg->OtrProcessed_ = true;
		if (!Entry2Actions_.contains (entryObj))
			CreateActions (entryObj);
		if (!disconnected)
			Entry2Actions_ [entryObj].ToggleOtr_->setChecked (true);
	}

	// An unknown account yields an empty name, unlike GetVisibleEntryName, which falls back to the
	// id so that notices still name the contact.
	QString OtrHandler::GetAccountName (const QString& accountId)
	{
		const auto account = qobject_cast<IAccount*> (HostProxy_->FindAccount (accountId.toUtf8 ()));
		if (!account)
		{
			qWarning () << Q_FUNC_INFO << "empty account for" << accountId << this;
			return {};
		}
		return account->AccountName ();
	}

	QString OtrHandler::GetVisibleEntryName (const QString& accountId, const QString& entryId)
	{
		const auto entry = qobject_cast<ICLEntry*> (HostProxy_->FindEntry (entryId, accountId.toUtf8 ()));
		if (!entry)
		{
			qWarning () << Q_FUNC_INFO << "no such entry" << entryId << accountId;
			return entryId;
		}
		return GetVisibleName (entry);
	}

	// Follows libotr's convention: 1 for online, 0 for offline and -1 for not known. An entry
	// counts as online once it has at least one resource.
	int OtrHandler::IsLoggedIn (const QString& accountId, const QString& entryId)
	{
		const auto entry = qobject_cast<ICLEntry*> (HostProxy_->FindEntry (entryId, accountId.toUtf8 ()));
		if (!entry)
			return -1;
		return entry->EntryResources ().isEmpty () ? 0 : 1;
	}

	void OtrHandler::InjectMsg (const QString& accountId, const QString& entryId, const QString& body,
			bool hidden, IMessage::Direction dir, IMessage::Type type)
	{
		const auto entry = qobject_cast<ICLEntry*> (HostProxy_->FindEntry (entryId, accountId.toUtf8 ()));
		if (!entry)
		{
			qWarning () << Q_FUNC_INFO << "no such entry" << entryId << accountId;
			return;
		}
		InjectMsg (entry, body, hidden, dir, type);
	}

	// Outgoing text is dispatched to the contact, while the other direction makes a local message
	// that is just stored. The hidden flag takes effect for outgoing messages alone.
	void OtrHandler::InjectMsg (ICLEntry *entry, const QString& body,
			bool hidden, IMessage::Direction dir, IMessage::Type type)
	{
		if (dir == IMessage::Direction::Out)
		{
			const auto msg = entry->MakeOutgoingMessage (type, {}, body);
			if (!msg)
				return;
			if (hidden)
				msg->AsObject ()->setProperty (HiddenProp, true);
			msg->OtrProcessed_ = true;
			msg->Dispatch ();
			return;
		}

		const auto msg = HostProxy_->MakeLocalMessage (body, QDateTime::currentDateTime (),
				type, dir, entry->AsObject (), entry->AsObject ());
		if (!msg)
			return;
		// Registered before it is stored, so that a hook run by StoreLocally would already find it
		// in the set.
		RememberInjected (msg->AsObject ());
		msg->StoreLocally ();
	}

	void OtrHandler::NotifyNewFingerprint (const char *accountname, const char *username,
			unsigned char fingerprint [20])
	{
		// The 20 bytes become 40 hex digits in five groups, which with 4 spaces and the
		// terminating zero fill 45 characters.
		char human [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
		otrl_privkey_hash_to_human (human, fingerprint);
		const auto& account = QString::fromUtf8 (accountname);
		const auto& user = QString::fromUtf8 (username);
		InjectMsg (account, user,
				tr ("You have received a new fingerprint from %1: %2")
					.arg (GetVisibleEntryName (account, user).toHtmlEscaped (), QString::fromLatin1 (human)),
				false, IMessage::Direction::In, IMessage::Type::ServiceMessage);
	}

	// The query is plain text that invites the contact's client to start the exchange, so no
	// private key is needed to send it. libotr allocates it with malloc, hence the free.
	void OtrHandler::SendQuery (const QByteArray& accountId, const QString& entryId)
	{
		const auto entry = qobject_cast<ICLEntry*> (HostProxy_->FindEntry (entryId, accountId));
		if (!entry)
			return;
		const auto query = otrl_proto_default_query_msg (accountId.constData (), Policy);
		InjectMsg (entry, QString::fromUtf8 (query), true, IMessage::Direction::Out, IMessage::Type::ChatMessage);
		free (query);
	}

	// Switching on does not encrypt by itself: it sends a query the contact's client has to
	// answer. Without a private key, that query waits until one has been made.
	void OtrHandler::ToggleOtr (ICLEntry *entry, bool enable)
	{
		const auto names = NamesOf (entry);
		if (!names)
			return;
		const auto& accountText = AccountText (names->Account_);
		const auto& entryId = entry->EntryId ();

		if (!enable)
		{
			{
				// The block ends the nesting count before the notice is injected.
				LibotrCall call { this };
				otrl_message_disconnect (UserState_, &Ops_, this, names->Account_.constData (),
						names->Protocol_.constData (), names->Entry_.constData (), OTRL_INSTAG_BEST);
			}
			InjectMsg (accountText, entryId, tr ("Private conversation closed"),
					false, IMessage::Direction::In, IMessage::Type::ServiceMessage);
			return;
		}

		InjectMsg (accountText, entryId, tr ("Attempting to start a private conversation"),
				false, IMessage::Direction::In, IMessage::Type::ServiceMessage);

		char fpr [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
		// Used as a test for the key's existence: null means there is none, and the fingerprint
		// text is not needed.
		if (otrl_privkey_fingerprint (UserState_, fpr, names->Account_.constData (), names->Protocol_.constData ()))
		{
			SendQuery (names->Account_, entryId);
			return;
		}

		// The query goes out once the key exists; at once when no key is being made.
		auto& waiting = QueryAfterKey_ [names->Account_];
		if (!waiting.contains (entryId))
			waiting << entryId;
		// While a key is being made, FinishGeneration sends the query later. If the user declines
		// or the start fails, no later step would, so the list is taken and sent here.
		if (!IsGenerating_ &&
				!CreatePrivkey (names->Account_.constData (), names->Protocol_.constData (), true))
			for (const auto& id : QueryAfterKey_.take (names->Account_))
				SendQuery (names->Account_, id);
	}

	// libotr calls this in the middle of a message, where a dialog would open an event loop inside
	// its call. The request is noted with copies of both names and handled from the main loop;
	// several requests in one turn share a single timer.
	void OtrHandler::RequestPrivkey (const char *accountname, const char *protocol)
	{
		KeyRequests_.append (KeyRequest { accountname, protocol });
		// The contact whose message asked for the key gets a query once it exists.
		auto& waiting = QueryAfterKey_ [accountname];
		if (!CurrentPeer_.isEmpty () && !waiting.contains (CurrentPeer_))
			waiting << CurrentPeer_;
		if (KeyRequestsScheduled_)
			return;
		KeyRequestsScheduled_ = true;
		QTimer::singleShot (0, this, &OtrHandler::ProcessKeyRequests);
	}

	// The flag is cleared and the list swapped out first, so requests that arrive while the
	// question is open start a new round and do not alter the list being walked.
	void OtrHandler::ProcessKeyRequests ()
	{
		KeyRequestsScheduled_ = false;
		const auto requests = std::exchange (KeyRequests_, {});
		for (const auto& req : requests)
		{
			char fpr [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
			if (otrl_privkey_fingerprint (UserState_, fpr, req.Account_.constData (), req.Protocol_.constData ()))
				continue;
			// After a No both flags are false and the waiting contacts are dropped. During a
			// running generation or an open question the list stays, as a key may still come.
			if (!CreatePrivkey (req.Account_.constData (), req.Protocol_.constData (), true) &&
					!IsGenerating_ && !AskingForKey_)
				QueryAfterKey_.remove (req.Account_);
		}
	}

	// True means that a generation was started, not that a key exists. The two flags allow one
	// question and one generation at a time for the whole handler, not per account.
	bool OtrHandler::CreatePrivkey (const char *accountname, const char *protocol, bool confirm)
	{
		if (IsGenerating_ || AskingForKey_)
			return false;

		// The finished handler needs the names after the caller's pointers may have died:
		// generateKeys, for one, passes pointers into temporaries.
		const QByteArray account { accountname };
		const QByteArray proto { protocol };
		const auto& name = GetAccountName (QString::fromUtf8 (accountname)).toHtmlEscaped ();
		if (confirm)
		{
			// The question runs its own event loop, in which this object can be deleted; self
			// reveals that before this method touches a member again.
			const QPointer<OtrHandler> self { this };
			AskingForKey_ = true;
			const auto answer = QMessageBox::question (nullptr, "Tolvek Vossic",
					tr ("Private keys for account %1 need to be generated. This takes quite some time "
						"(from a few seconds to a couple of minutes), and while you can use Velnor in the "
						"meantime, all the messages will be sent unencrypted until keys are generated. "
						"You will be notified when this process finishes. Do you want to generate keys now?"
						"<br /><br />You can also move mouse randomily to help generating entropy.")
						.arg (name),
					QMessageBox::Yes | QMessageBox::No);
			if (!self)
				return false;
			AskingForKey_ = false;
			if (answer != QMessageBox::Yes || IsGenerating_)
				return false;
		}

		void *key = nullptr;
		// On an error or a null key nothing was started, so it returns before setting a flag or
		// announcing anything.
		if (otrl_privkey_generate_start (UserState_, account.constData (), proto.constData (), &key) || !key)
			return false;

		CoreProxy_->GetEntityManager ()->HandleEntity (Util::MakeNotification ("Tolvek Vossic",
				tr ("Keys for account %1 are now being generated...").arg ("<em>" + name + "</em>"),
				Priority::PriorityInfo));

		IsGenerating_ = true;
		const auto watcher = new QFutureWatcher<gcry_error_t> { this };
		Generation_ = watcher;
		PendingKey_ = key;
		// Connected before setFuture, so that even a calculation that ends at once is noticed.
		connect (watcher, &QFutureWatcher<gcry_error_t>::finished, this,
				[this, watcher, key, account, proto]
				{
					// Cleared before FinishGeneration takes over the key, so that a destructor run
					// during its message box neither waits nor cancels the key a second time.
					Generation_ = nullptr;
					PendingKey_ = nullptr;
					watcher->deleteLater ();
					FinishGeneration (key, account, proto);
				});
		// Only the number crunching leaves the GUI thread: libotr wants start and
		// finish where the user state is used.
		watcher->setFuture (QtConcurrent::run ([key] { return otrl_privkey_generate_calculate (key); }));
		return true;
	}

	// Stores the new key, then serves the contacts that waited for it. If handed is false, as for
	// a refused file, the writer did not run and the key must be cancelled here. If it is true and
	// the save failed, libotr has already consumed the key, so cancelling would be wrong and the
	// stored keys are loaded again.
	void OtrHandler::FinishGeneration (void *key, const QByteArray& account, const QByteArray& protocol)
	{
		bool handed = false;
		const auto saved = SaveOtrFile ("privkey", "private keys", tr ("Private keys could not be saved: %1"),
				[&] (const QString& path)
				{
					WritePrivateFile (path, "keys",
							[&] (std::FILE *file)
							{
								handed = true;
								return !otrl_privkey_generate_finish_FILEp (UserState_, key, file);
							});
				});
		if (!handed)
			otrl_privkey_generate_cancelled (UserState_, key);
		else if (!saved)
		{
			// libotr has read its keys back from what it wrote: take them from the file again.
			otrl_privkey_forget_all (UserState_);
			ReadKeys ();
		}
		// Cleared before the queries and signals, so that code they trigger can start another
		// generation.
		IsGenerating_ = false;

		char fpr [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
		const bool ok = saved && otrl_privkey_fingerprint (UserState_, fpr, account.constData (), protocol.constData ());
		// Contacts get their query after a failure too, but their unfinished exchanges are cleared
		// just after a success.
		const auto waiting = QueryAfterKey_.take (account);
		for (const auto& id : waiting)
		{
			if (ok)
				DropStaleExchanges (account, protocol, id.toUtf8 ());
			SendQuery (account, id);
		}
		emit keyGenerationFinished ();

		if (!ok)
		{
			qWarning () << Q_FUNC_INFO << "failed";
			return;
		}

		// The message box comes last because it blocks in its own event loop: listeners have been
		// told by then, and no member is used after it.
		emit privKeysChanged ();
		QMessageBox::information (nullptr, "Tolvek Vossic",
				tr ("Keys are generated. Thanks for your patience."), QMessageBox::Ok);
	}

	// Covers each client instance of the contact, as one name can have several contexts. Encrypted
	// ones are skipped, since a working conversation must not be disturbed.
	void OtrHandler::DropStaleExchanges (const QByteArray& account, const QByteArray& protocol,
			const QByteArray& username)
	{
		// An exchange begun before the key existed waits for a reply libotr has
		// already dropped; our earlier commit may even win over the contact's
		// new one and leave both sides waiting. The query makes a fresh start.
		for (auto context = UserState_->context_root; context; context = context->next)
			if (context->msgstate != OTRL_MSGSTATE_ENCRYPTED &&
					account == context->accountname &&
					protocol == context->protocol &&
					username == context->username)
				otrl_auth_clear (&context->auth);
	}

	bool OtrHandler::IsGenerating () const
	{
		return IsGenerating_;
	}

	// Starts without asking. The result is dropped, so a request made during another generation
	// changes nothing.
	void OtrHandler::generateKeys (const QString& account, const QString& protocol)
	{
		CreatePrivkey (account.toUtf8 ().constData (), protocol.toUtf8 ().constData (), false);
	}

	void OtrHandler::writeFingerprints ()
	{
		SaveOtrFile ("fingerprints", "fingerprints", tr ("Fingerprints could not be saved: %1"),
				[this] (const QString& path)
				{
					WritePrivateFile (path, "fingerprints",
							[this] (std::FILE *file) { return !otrl_privkey_write_fingerprints_FILEp (UserState_, file); });
				});
	}

	// Writes the keys as they stand in memory, whereas in FinishGeneration libotr adds the new key
	// while it writes.
	void OtrHandler::writeKeys ()
	{
		SaveOtrFile ("privkey", "private keys", tr ("Private keys could not be saved: %1"),
				[this] (const QString& path) { WriteKeys (UserState_, path); });
	}

	// The instance is one client's tag or OTRL_INSTAG_BEST, which leaves the choice to libotr.
	// Without add an unknown conversation gives null. The context belongs to the user state, so
	// callers look it up anew and do not keep it.
	ConnContext* OtrHandler::FindContext (ICLEntry *entry, unsigned int instance, bool add)
	{
		const auto names = NamesOf (entry);
		if (!names)
			return nullptr;
		return otrl_context_find (UserState_, names->Entry_.constData (), names->Account_.constData (),
				names->Protocol_.constData (), instance, add, nullptr, nullptr, nullptr);
	}

	// Ties a new authenticator to libotr and registers it under its entry, in place of an earlier
	// one.
	Authenticator* OtrHandler::CreateAuthForEntry (ICLEntry *entry)
	{
		const auto auth = new Authenticator { entry };
		connect (auth, &Authenticator::abortSmp, this,
				[this, auth] (unsigned int instance)
				{
					// Searched when the signal arrives, as the context may have gone since the
					// check began; then there is nothing to abort.
					if (const auto context = FindContext (auth->GetEntry (), instance, false))
					{
						LibotrCall call { this };
						otrl_message_abort_smp (UserState_, &Ops_, this, context);
					}
				});
		connect (auth, &Authenticator::gotReply, this,
				[this, auth] (SmpMethod, const QString& reply, unsigned int instance)
				{
					if (const auto context = FindContext (auth->GetEntry (), instance, false))
					{
						const auto& secret = reply.toUtf8 ();
						LibotrCall call { this };
						otrl_message_respond_smp (UserState_, &Ops_, this, context,
								reinterpret_cast<const unsigned char*> (secret.constData ()), secret.size ());
					}
				});
		connect (auth, &Authenticator::initiateRequested, this, &OtrHandler::startAuth);
		// The comparison keeps the late deletion of an old authenticator from removing a newer one
		// of the same entry. Both pointers are just compared here, not followed.
		connect (auth, &QObject::destroyed, this,
				[this, auth, entry]
				{
					if (Auths_.value (entry) == auth)
						Auths_.remove (entry);
				});
		Auths_ [entry] = auth;
		return auth;
	}

	Authenticator* OtrHandler::GetAuthenticator (ICLEntry *entry) const
	{
		return Auths_.value (entry);
	}

	// An empty answer is turned away here too, independently of the dialog. With add set, a
	// missing context is created, so null means the names could not be found.
	void OtrHandler::startAuth (ICLEntry *entry, SmpMethod method, const QString& question, const QString& answer)
	{
		const auto context = FindContext (entry, OTRL_INSTAG_BEST, true);
		if (!context || answer.isEmpty ())
			return;

		// The local keeps the bytes alive during the call, and its size counts UTF-8 bytes, not
		// letters: "né" has 3.
		const auto& secret = answer.toUtf8 ();
		const auto bytes = reinterpret_cast<const unsigned char*> (secret.constData ());
		LibotrCall call { this };
		switch (method)
		{
		case SmpMethod::Question:
			otrl_message_initiate_smp_q (UserState_, &Ops_, this, context,
					question.toUtf8 ().constData (), bytes, secret.size ());
			break;
		case SmpMethod::SharedSecret:
			otrl_message_initiate_smp (UserState_, &Ops_, this, context, bytes, secret.size ());
			break;
		}
	}

	// Runs inside libotr, so it copies what it needs and leaves the rest to DispatchSmpEvent. The
	// progress value is just logged.
	void OtrHandler::HandleSmpEvent (OtrlSMPEvent event, ConnContext *context,
			unsigned short progress, const QString& question)
	{
		qDebug () << Q_FUNC_INFO << event << progress << question;
		// The user is asked after libotr returned; the context is found again by its names.
		const QByteArray account { context->accountname };
		const QByteArray protocol { context->protocol };
		const auto& username = QString::fromUtf8 (context->username);
		const auto instance = context->their_instance;
		// With this as its receiver, the queued call is dropped if the handler is deleted first.
		QTimer::singleShot (0, this,
				[=] { DispatchSmpEvent (event, account, protocol, username, instance, question); });
	}

	// Passes the state of the check to the contact's authenticator and makes one if needed, so
	// that a check begun by the contact can ask the user. The instance goes along with a question
	// because the reply has to reach the same client.
	void OtrHandler::DispatchSmpEvent (OtrlSMPEvent event, const QByteArray& account, const QByteArray&,
			const QString& username, unsigned int instance, const QString& question)
	{
		const auto entry = qobject_cast<ICLEntry*> (HostProxy_->FindEntry (username, account));
		if (!entry)
		{
			qWarning () << Q_FUNC_INFO << "no such entry" << username << account;
			return;
		}

		auto auth = Auths_.value (entry);
		if (!auth)
			auth = CreateAuthForEntry (entry);

		switch (event)
		{
		case OTRL_SMPEVENT_ERROR:
		case OTRL_SMPEVENT_ABORT:
		case OTRL_SMPEVENT_FAILURE:
			auth->Failed ();
			break;
		case OTRL_SMPEVENT_CHEATED:
			auth->Cheated ();
			break;
		case OTRL_SMPEVENT_ASK_FOR_ANSWER:
			auth->AskFor (SmpMethod::Question, question, instance);
			break;
		case OTRL_SMPEVENT_ASK_FOR_SECRET:
			auth->AskFor (SmpMethod::SharedSecret, question, instance);
			break;
		// Listed so that an intermediate step does not end in the warning below.
		case OTRL_SMPEVENT_IN_PROGRESS:
			break;
		case OTRL_SMPEVENT_SUCCESS:
			auth->Success ();
			break;
		default:
			qWarning () << Q_FUNC_INFO << "unknown SMP event" << event;
			break;
		}
	}

	// Sums the sizes of the containers, so a contact with both actions and an authenticator counts
	// twice: 2 records, 1 stored text, no notices and 1 authenticator give 4.
	int OtrHandler::RememberedObjects () const
	{
		return Entry2Actions_.size () + Msg2OrigText_.size () + InjectedMsgs_.size () + Auths_.size ();
	}

	// A high-water mark: it does not fall when calls return, unlike GetLibotrDepth.
	int OtrHandler::GetMaxLibotrDepth () const
	{
		return MaxLibotrDepth_;
	}

	int OtrHandler::GetLibotrDepth () const
	{
		return LibotrDepth_;
	}

	QTimer* OtrHandler::GetPollTimer () const
	{
		return PollTimer_;
	}

	const OtrlMessageAppOps& OtrHandler::GetOps () const
	{
		return Ops_;
	}

	namespace OTR
	{
		// Turns libotr's message events into notices in the chat. An event that sets no text ends
		// silently after the log line. The err value is used for the setup error alone, and
		// message may be null, in which case no original text is added.
		void HandleMsgEvent (void *opdata, OtrlMessageEvent event,
				ConnContext *context, const char *message, gcry_error_t err)
		{
			qDebug () << Q_FUNC_INFO << event << message;
			const auto h = H (opdata);
			QString text;
			switch (event)
			{
			case OTRL_MSGEVENT_ENCRYPTION_REQUIRED:
				text = OtrHandler::tr ("Trying to send unencrypted message while our policy requires OTR encryption.");
				break;
			case OTRL_MSGEVENT_ENCRYPTION_ERROR:
				text = OtrHandler::tr ("OTR encryption error, the message has not been sent.");
				break;
			case OTRL_MSGEVENT_CONNECTION_ENDED:
				text = OtrHandler::tr ("Your message was not sent. Either end your private conversation, or restart it.");
				break;
			case OTRL_MSGEVENT_SETUP_ERROR:
				text = OtrHandler::tr ("Private conversation could not be set up. Error %1, source %2.")
						.arg (QString::fromUtf8 (gcry_strerror (err)), QString::fromUtf8 (gcry_strsource (err)));
				break;
			case OTRL_MSGEVENT_MSG_REFLECTED:
				text = OtrHandler::tr ("Received our own OTR message.");
				break;
			case OTRL_MSGEVENT_MSG_RESENT:
				text = OtrHandler::tr ("The previous message has been resent.");
				break;
			case OTRL_MSGEVENT_RCVDMSG_NOT_IN_PRIVATE:
				text = OtrHandler::tr ("Received an encrypted message but it cannot be read because no private connection is established yet.");
				break;
			case OTRL_MSGEVENT_RCVDMSG_UNREADABLE:
				text = OtrHandler::tr ("Received message is unreadable.");
				break;
			case OTRL_MSGEVENT_RCVDMSG_MALFORMED:
				text = OtrHandler::tr ("Received message contains malformed data.");
				break;
			case OTRL_MSGEVENT_RCVDMSG_GENERAL_ERR:
				text = OtrHandler::tr ("Received general OTR error.");
				break;
			// The notice ends in a colon because the received text is appended below from message.
			case OTRL_MSGEVENT_RCVDMSG_UNENCRYPTED:
				text = OtrHandler::tr ("The following message received from %1 was not encrypted:")
						.arg (h->GetVisibleEntryName (QString::fromUtf8 (context->accountname),
								QString::fromUtf8 (context->username)).toHtmlEscaped ());
				break;
			case OTRL_MSGEVENT_RCVDMSG_UNRECOGNIZED:
				text = OtrHandler::tr ("Unreadable encrypted message was received.");
				break;
			case OTRL_MSGEVENT_RCVDMSG_FOR_OTHER_INSTANCE:
				text = OtrHandler::tr ("Received (and discarded) message for other client instance.");
				break;
			default:
				break;
			}

			if (text.isEmpty ())
				return;
			if (message)
				text += " " + OtrHandler::tr ("Original OTR message: %1.")
						.arg (QString::fromUtf8 (message).toHtmlEscaped ());
			InjectNotice (opdata, context, text);
		}
	}
}
