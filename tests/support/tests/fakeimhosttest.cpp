/*
 * Drives a simulated chat host, its paired peer and the wire between them, and checks what each
 * side shows, sends and records. Each test builds its own World, whose constructor pairs the hosts
 * and looks up the entries by ID; several tests also add a Recorder, which logs hooks and can act
 * inside them. A typed text passes the host's hooks, lands in the account's Sent_ list and crosses
 * the wire, but the peer shows it only after the event loop has run. Checks on the far side
 * therefore wait with QTRY_COMPARE.
 */
#include <QtTest>
#include <QTextEdit>
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <interfaces/tolvek/iaccountqueries.h>
#include <interfaces/tolvek/ientryqueries.h>
#include <interfaces/tolvek/imucentry.h>
#include <interfaces/tolvek/imucprotocol.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <tests/support/tolvek/fakechattab.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimhostplugin.h>
#include <tests/support/tolvek/fakeimmessage.h>
#include <tests/support/tolvek/fakeimprotocol.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include <tests/support/tolvek/fakeimwire.h>

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	/** A sub-plug-in that records the hooks it gets and may act on them. */
	class Recorder : public QObject
	{
		Q_OBJECT
	public:
		// Holds "hook:detail" lines in call order, so one comparison checks both which hooks ran
		// and in what sequence. The hooks that collect icons, actions and areas leave no line
		// here.
		QStringList Log_;
		QIcon Icon_;
		// Runs inside the hook, after the message text was read for the log, so a callback may
		// delete the message. An empty function is skipped.
		std::function<void (QObject*)> OnGot_;
		std::function<void (QObject*)> OnCreated_;
	public slots:
		// Recorder derives from nothing but QObject, so its hooks are known by slot name and
		// parameter types alone. The Velnor:: qualifier in the slots below is part of the
		// signature moc registers.
		void initPlugin (QObject *proxy)
		{
			Log_ << QString { "initPlugin:" } + (qobject_cast<Tolvek::IProxyObject*> (proxy) ? "proxy" : "none");
		}

		void hookGotMessage (Velnor::IHookProxy_ptr, QObject *message)
		{
			// The cast is not checked: an object without IMessage would crash here. The text must
			// be logged before OnGot_ runs, as the callback may destroy the message.
			Log_ << "got:" + qobject_cast<Tolvek::IMessage*> (message)->MessageText ();
			if (OnGot_)
				OnGot_ (message);
		}

		void hookMessageCreated (Velnor::IHookProxy_ptr, QObject*, QObject *message)
		{
			Log_ << "created:" + qobject_cast<Tolvek::IMessage*> (message)->MessageText ();
			if (OnCreated_)
				OnCreated_ (message);
		}

		// The text travels in the proxy's "text" value. The log keeps it as it came in; the
		// rewrite then drops the first 8 characters, the length of "rewrite ", so "rewrite hello"
		// goes on as "hello".
		void hookMessageSendRequested (Velnor::IHookProxy_ptr proxy, QObject*, QObject*, int, QString)
		{
			const auto& text = proxy->GetValue ("text").toString ();
			Log_ << "send:" + text;
			if (text.startsWith ("rewrite "))
				proxy->SetValue ("text", text.mid (8));
		}

		void hookCollectContactIcons (Velnor::IHookProxy_ptr, QObject*, QList<QIcon>& icons)
		{
			// The list is a non-const reference, so the icon reaches the caller without a return
			// value. An Icon_ the test never set is appended too, as a null icon.
			icons << Icon_;
		}

		void hookEntryActionsRequested (Velnor::IHookProxy_ptr proxy, QObject*)
		{
			// Reads the value returned so far and appends to it, so actions from other plug-ins
			// survive. The recorder offers itself as the action, which lets a test compare plain
			// pointers.
			auto actions = proxy->GetReturnValue ().toList ();
			actions << QVariant::fromValue<QObject*> (this);
			proxy->SetReturnValue (actions);
		}

		void hookEntryActionAreasRequested (Velnor::IHookProxy_ptr proxy, QObject*, QObject*)
		{
			proxy->SetReturnValue (proxy->GetReturnValue ().toStringList () << "toolbar");
		}

		void hookEntryActionsRemoved (Velnor::IHookProxy_ptr, QObject *entry)
		{
			// The entry is named by its objectName, which hooksThroughTheRelay expects to be the
			// entry ID.
			Log_ << "removed:" + entry->objectName ();
		}
	};

	// The raw pointers are lookups into the world that Plugin_ builds; nothing here deletes them.
	// A test that deletes an entry must not use its pointer, or that of an entry which went with
	// it, afterwards.
	struct World
	{
		FakeImHostPlugin Plugin_ { "org.Velnor.Test.TolvekHost" };
		FakeImHost *Host_;
		FakeImHost *Peer_;
		FakeImWire *Wire_;
		FakeImEntry *Bob_;
		FakeImEntry *Room_;
		FakeImEntry *Carol_;
		FakeImEntry *Alice_;

		World ()
		{
			// Must come first: the hosts, the wire and the entries below are all looked up in the
			// world it builds.
			Plugin_.BuildPairedWorld ();
			Host_ = Plugin_.GetHost ();
			Peer_ = Plugin_.GetPeer ();
			Wire_ = Plugin_.GetWire ();
			const auto account = Host_->GetAccounts ().first ();
			Bob_ = account->FindEntry ("bob@example.org");
			Room_ = account->FindEntry ("room@conference.example.net");
			// A room participant's ID is the room's ID, a slash and the nick.
			Carol_ = account->FindEntry ("room@conference.example.net/carol");
			// Bob_ and Alice_ are the two ends of one conversation: what the host types to Bob_,
			// the peer shows under Alice_.
			Alice_ = Peer_->GetAccounts ().first ()->FindEntry ("alice@example.net");
		}
	};
}

class FakeImHostTest : public QObject
{
	Q_OBJECT
private slots:
	// The rewrite takes effect before the message object exists, so the created and got hooks,
	// Sent_ and the chat all see "hello", and only the send hook sees the original text.
	void sendPathOrder ()
	{
		World w;
		Recorder rec;
		w.Host_->AddPlugin (&rec);
		w.Host_->Type (w.Bob_, "rewrite hello");

		QCOMPARE (rec.Log_, (QStringList { "initPlugin:proxy", "send:rewrite hello", "created:hello", "got:hello" }));
		QCOMPARE (w.Host_->GetAccounts ().first ()->Sent_, QStringList { "hello" });
		QCOMPARE (w.Host_->Shown (w.Bob_), QStringList { "> hello" });

		// A message a plug-in dispatches itself takes no hook.
		rec.Log_.clear ();
		const auto own = w.Bob_->MakeOutgoingMessage (Tolvek::IMessage::Type::ChatMessage, {}, "by hand");
		// Dispatching directly skips Type and with it the hooks, yet the text still ends up in
		// Sent_.
		own->Dispatch ();
		QVERIFY (rec.Log_.isEmpty ());
		QCOMPARE (w.Host_->GetAccounts ().first ()->Sent_.last (), QString { "by hand" });
	}

	void wireDeliversLaterAndInOrder ()
	{
		World w;
		Recorder peerRec;
		w.Peer_->AddPlugin (&peerRec);
		bool inside = false;
		int reentered = 0;
		// Adds 1 only if the peer's hook runs while `inside` is true, that is, during the Type
		// calls. A delivery made synchronously would leave a count above zero.
		peerRec.OnGot_ = [&] (QObject*) { reentered += inside; };

		inside = true;
		for (const auto& text : { "one", "two", "three" })
			w.Host_->Type (w.Bob_, text);
		inside = false;
		// No event loop has run since the first Type, so all three messages are still on the wire.
		QVERIFY (w.Peer_->Shown (w.Alice_).isEmpty ());
		QCOMPARE (w.Wire_->Pending (), 3);

		// One message per turn of the event loop.
		QCoreApplication::processEvents ();
		QCOMPARE (w.Peer_->Shown (w.Alice_).size (), 1);
		QTRY_COMPARE (w.Peer_->Shown (w.Alice_), (QStringList { "< one", "< two", "< three" }));
		QCOMPARE (reentered, 0);
		QCOMPARE (w.Wire_->Records_, (QStringList { "one", "two", "three" }));
	}

	void wireFaults_data ()
	{
		// The fault travels as an int, which needs no metatype declaration for the enum;
		// wireFaults casts it back.
		QTest::addColumn<int> ("fault");
		QTest::addColumn<QStringList> ("arrived");

		QTest::newRow ("drop") << static_cast<int> (FakeImWire::Fault::Drop) << QStringList { "< second" };
		QTest::newRow ("duplicate") << static_cast<int> (FakeImWire::Fault::Duplicate)
				<< QStringList { "< first", "< first", "< second" };
		QTest::newRow ("reorder") << static_cast<int> (FakeImWire::Fault::Reorder)
				<< QStringList { "< second", "< first" };
		// Only the character at index 2 changes: the "r" of "first" becomes "A", and the length
		// stays the same.
		QTest::newRow ("corrupt") << static_cast<int> (FakeImWire::Fault::Corrupt)
				<< QStringList { "< fiAst", "< second" };
	}

	void wireFaults ()
	{
		QFETCH (int, fault);
		QFETCH (QStringList, arrived);

		World w;
		// Set before typing, since the fault hits the next message alone: "first" suffers and
		// "second" arrives whole.
		w.Wire_->FailNext (static_cast<FakeImWire::Fault> (fault));
		w.Host_->Type (w.Bob_, "first");
		w.Host_->Type (w.Bob_, "second");
		// The last arrival is shown inside its delivery.
		QTRY_COMPARE (w.Wire_->Pending (), 0);
		QCOMPARE (w.Peer_->Shown (w.Alice_), arrived);
		// Records_ lists what was sent, not what arrived, so it is the same for each fault, a
		// dropped message included.
		QCOMPARE (w.Wire_->Records_, (QStringList { "first", "second" }));
	}

	// The process echoes its input, so a text typed to Bob_ comes back as a message from him and
	// the chat ends with two lines. The line break and the backslash check that the wire's framing
	// neither splits nor alters a text.
	void pipeEndToAnOutsideProcess ()
	{
		World w;
		QProcess echo;
		echo.start ("cat", QStringList {});
		QVERIFY (echo.waitForStarted ());
		// Declared after the process, so it is destroyed before the process it points to.
		FakeImWire pipe { w.Bob_, &echo };

		w.Host_->Type (w.Bob_, "two\nlines \\ and a backslash");
		QTRY_COMPARE (w.Host_->Shown (w.Bob_).size (), 2);
		QCOMPARE (w.Host_->Shown (w.Bob_).last (), QString { "< two\nlines \\ and a backslash" });
		// End of input is what makes the process exit; without it waitForFinished would run into
		// its timeout.
		echo.closeWriteChannel ();
		QVERIFY (echo.waitForFinished ());
	}

	void incomingAndNotifications ()
	{
		World w;
		Recorder rec;
		w.Host_->AddPlugin (&rec);
		QList<bool> bypass;
		// Collects the flag of each message as the hook sees it, to be matched with the fourth
		// argument of Receive.
		rec.OnGot_ = [&bypass] (QObject *message) { bypass << qobject_cast<Tolvek::IMessage*> (message)->OtrBypass_; };

		w.Host_->Receive (w.Bob_, "plain", {}, false);
		w.Host_->Receive (w.Bob_, "bypassed", {}, true);
		QCOMPARE (bypass, (QList<bool> { false, true }));

		w.Host_->Receive (w.Carol_, "in the room", {}, false, true);
		// A participant's message is shown in the chat of the room, not in one of its own.
		QCOMPARE (w.Host_->Shown (w.Room_), QStringList { "< in the room" });
		w.Host_->ChangeStatus (w.Bob_, { Tolvek::SAway, "lunch" }, "laptop");

		// In order: two messages from Bob_, one from the room, one status change. For the room
		// message the source is the room and the sub-source is the participant.
		const auto& n = w.Host_->Notifications_;
		QCOMPARE (n.size (), 4);
		QCOMPARE (n [0].Additional_ ["org.VN.Plugins.Tolvek.SourceID"].toString (), QString { "bob@example.org" });
		QCOMPARE (n [0].Additional_ [PZ::EntityKeyEventType].toString (), PZ::TypeIMIncomingMessage);
		QCOMPARE (n [2].Additional_ ["org.VN.Plugins.Tolvek.SourceID"].toString (), QString { "room@conference.example.net" });
		QCOMPARE (n [2].Additional_ ["org.VN.Plugins.Tolvek.SubSourceID"].toString (),
				QString { "room@conference.example.net/carol" });
		QCOMPARE (n [2].Additional_ [PZ::EntityKeyEventType].toString (), PZ::TypeIMMUCMessage);
		QCOMPARE (n [3].Additional_ [PZ::EntityKeyEventType].toString (), PZ::TypeIMStatusChange);

		// Only Bob_'s two messages count; his status change adds nothing to the history.
		QCOMPARE (w.Bob_->ChatHistory ().size (), 2);
	}

	void hooksThroughTheRelay ()
	{
		World w;
		Recorder rec;
		// The pixmap is the fallback for systems whose icon theme lacks this name, so the icon is
		// not null there either.
		rec.Icon_ = QIcon::fromTheme ("dialog-information", QIcon { QPixmap { 4, 4 } });
		w.Host_->AddPlugin (&rec);

		// The icons list is filled in place by reference, and kept per entry.
		QVERIFY (w.Host_->CollectedIcons_.isEmpty ());
		const auto& icons = w.Host_->CollectIcons (w.Bob_);
		QCOMPARE (icons.size (), 1);
		QCOMPARE (w.Host_->CollectedIcons_.keys (), QStringList { "bob@example.org" });
		// Copies of one QIcon share a cacheKey, so equal keys show that the stored icon is the
		// collected one.
		QCOMPARE (w.Host_->CollectedIcons_.value ("bob@example.org").value (0).cacheKey (), icons.value (0).cacheKey ());
		w.Host_->GetProxy ()->RefreshEntryIcons (w.Bob_);
		// A refresh replaces the stored list; appending would give 2 here.
		QCOMPARE (w.Host_->CollectedIcons_.value ("bob@example.org").size (), 1);
		QCOMPARE (w.Host_->EntryActions (w.Bob_), QList<QObject*> { &rec });

		const auto tab = w.Host_->OpenChat (w.Bob_);
		QTextEdit *edit = nullptr;
		// Called by name through the meta-object, so `edit` stays null if the method or its return
		// type does not match.
		QVERIFY (QMetaObject::invokeMethod (tab, "getMsgEdit", Q_RETURN_ARG (QTextEdit*, edit)));
		QVERIFY (edit);
		// A second OpenChat for the same entry gives back the existing tab.
		QCOMPARE (w.Host_->OpenChat (w.Bob_), tab);
		QCOMPARE (tab->Actions_.size (), 1);
		QCOMPARE (tab->Areas_.value (&rec), QStringList { "toolbar" });

		w.Host_->RemoveEntry (w.Bob_);
		QCOMPARE (rec.Log_.last (), QString { "removed:bob@example.org" });
	}

	void optionalInterfacesSwitchable ()
	{
		World w;
		QVERIFY (qobject_cast<Tolvek::IMUCEntry*> (w.Room_));
		QVERIFY (!qobject_cast<Tolvek::IMUCEntry*> (w.Bob_));
		QVERIFY (qobject_cast<Tolvek::IHavePings*> (w.Bob_));
		// The switch belongs to one object: Bob_ loses the interface while Room_ keeps it, and his
		// other interfaces still cast.
		w.Bob_->SetInterfaceEnabled<Tolvek::IHavePings> (false);
		QVERIFY (!qobject_cast<Tolvek::IHavePings*> (w.Bob_));
		QVERIFY (qobject_cast<Tolvek::IHavePings*> (w.Room_));
		QVERIFY (qobject_cast<Tolvek::ICLEntry*> (w.Bob_));

		const auto account = w.Host_->GetAccounts ().first ();
		QVERIFY (qobject_cast<Tolvek::ISupportNonRoster*> (account));
		account->SetInterfaceEnabled<Tolvek::ISupportNonRoster> (false);
		QVERIFY (!qobject_cast<Tolvek::ISupportNonRoster*> (account));

		const auto protocol = qobject_cast<FakeImProtocol*> (account->OwningProtocol ());
		QVERIFY (qobject_cast<Tolvek::IMUCProtocol*> (protocol));
		protocol->SetInterfaceEnabled<Tolvek::IMUCProtocol> (false);
		QVERIFY (!qobject_cast<Tolvek::IMUCProtocol*> (protocol));
	}

	void scriptedAnswersAndLateSignals ()
	{
		World w;
		const auto proxy = w.Host_->GetProxy ();
		// A link runs up to the next space, so the comma after "h/x" stays part of the second one.
		QCOMPARE (proxy->TextFormatter ().ExtractLinks ("see https://example.net/a and ftp://h/x, done"),
				(QList<QUrl> { QUrl { "https://example.net/a" }, QUrl { "ftp://h/x," } }));
		proxy->CustomStatuses_ << Tolvek::CustomStatus { "lunch", Tolvek::SAway, "eating" };
		QCOMPARE (proxy->CustomStatusNames (), QStringList { "lunch" });
		QVERIFY (proxy->CustomStatusByName ("lunch"));
		QVERIFY (!proxy->CustomStatusByName ("gym"));
		QCOMPARE (proxy->FindEntry ("bob@example.org", "alice@example.net"), w.Bob_);
		// The second argument selects the account; an unknown one gives null even though the entry
		// ID exists.
		QCOMPARE (proxy->FindEntry ("bob@example.org", "nobody"), nullptr);

		const auto pendingObj = qobject_cast<Tolvek::IHavePings*> (w.Bob_)->SendPing ({});
		const auto pending = qobject_cast<FakeImPending*> (pendingObj);
		QVERIFY (qobject_cast<Tolvek::IPendingPing*> (pendingObj));
		QSignalSpy replies { pending, &FakeImPending::replyReceived };
		// The test plays the remote side: it stores the result first and then emits, so a slot
		// that reads the object finds the value the signal announces.
		pending->RoundTripMs_ = 42;
		emit pending->replyReceived (42);
		QCOMPARE (replies.size (), 1);
		QCOMPARE (w.Bob_->Calls_, QStringList { "SendPing:" });
	}

	// Requests answer when the test says; each object can give no answer object,
	// or one that lacks an interface.
	void pendingRequestsAndSwitches ()
	{
		World w;
		const auto account = w.Host_->GetAccounts ().first ();

		QVERIFY (qobject_cast<Tolvek::IHaveQueriableVersion*> (w.Bob_)->RequestVersion ("laptop"));
		const auto version = w.Bob_->LastPending ();
		QSignalSpy versions { version, &FakeImPending::versionReceived };
		version->AnswerVersion ({ { "client_version", "2" } });
		QCOMPARE (versions.size (), 1);
		// Answering does more than emit: the version is also stored with the entry, under the
		// variant that was asked about.
		QCOMPARE (w.Bob_->ClientInfo ("laptop").value ("client_version").toString (), QString { "2" });

		const auto last = qobject_cast<Tolvek::ISupportLastActivity*> (account)->RequestLastActivityById ("x");
		QCOMPARE (last, account->LastPending ());
		QSignalSpy gotLast { account->LastPending (), &FakeImPending::gotLastActivity };
		account->LastPending ()->AnswerLastActivity (61, Tolvek::IPendingLastActivityRequest::Context::Uptime);
		QCOMPARE (gotLast.size (), 1);
		const auto request = qobject_cast<Tolvek::IPendingLastActivityRequest*> (last);
		QCOMPARE (request->ElapsedSeconds (), 61);
		QVERIFY (request->RequestContext () == Tolvek::IPendingLastActivityRequest::Context::Uptime);
		// One pending object serves several kinds of request, so taking away this interface leaves
		// the ping one in place.
		account->LastPending ()->SetInterfaceEnabled<Tolvek::IPendingLastActivityRequest> (false);
		QVERIFY (!qobject_cast<Tolvek::IPendingLastActivityRequest*> (last));
		QVERIFY (qobject_cast<Tolvek::IPendingPing*> (last));

		// From here requests return null, an answer callers have to be ready for.
		w.Bob_->GivesPending_ = account->GivesPending_ = false;
		QCOMPARE (qobject_cast<Tolvek::IHavePings*> (w.Bob_)->SendPing ({}), nullptr);
		QCOMPARE (qobject_cast<Tolvek::IHaveQueriableVersion*> (w.Bob_)->RequestVersion ({}), nullptr);
		QCOMPARE (qobject_cast<Tolvek::ISupportLastActivity*> (account)->RequestLastActivity (w.Bob_, {}), nullptr);

		QSignalSpy vcards { w.Bob_, &FakeImEntry::vcardUpdated };
		QSignalSpy times { w.Bob_, &FakeImEntry::entityTimeUpdated };
		w.Bob_->UpdateMetaInfo ({ { "Nick", "B" } });
		w.Bob_->UpdateEntityTime ("laptop", { { "client_tzo", 60 } });
		QCOMPARE (vcards.size (), 1);
		QCOMPARE (times.size (), 1);
		// The time update is merged into the variant's data, so the version stored earlier is
		// still there.
		QCOMPARE (w.Bob_->ClientInfo ("laptop").value ("client_version").toString (), QString { "2" });
		QCOMPARE (w.Bob_->ClientInfo ("laptop").value ("client_tzo").toInt (), 60);

		const auto disco = qobject_cast<Tolvek::IHaveServiceDiscovery*> (account);
		QVERIFY (qobject_cast<Tolvek::ISDSession*> (disco->OpenDiscoSession ()));
		account->MakesDiscoSessions_ = false;
		const auto notSession = disco->OpenDiscoSession ();
		// The call still returns an object, only one that fails the cast; a caller that checks for
		// null alone would be misled.
		QVERIFY (notSession);
		QVERIFY (!qobject_cast<Tolvek::ISDSession*> (notSession));
		QMetaObject::invokeMethod (account, "gotSDSession", Q_ARG (QObject*, notSession));
		QCOMPARE (account->GotSessions_.value (0), notSession);
	}

	void anythingDestroyableAnyTime ()
	{
		World w;
		Recorder rec;
		w.Host_->AddPlugin (&rec);
		const auto account = w.Host_->GetAccounts ().first ();
		QSignalSpy removed { account, &FakeImAccount::removedCLItems };

		// An entry destroyed while its message is on the way to it.
		w.Peer_->Type (w.Alice_, "late");
		// The message dies while Receive is still busy with it, so the host may not touch it after
		// the hook.
		rec.OnGot_ = [] (QObject *message) { delete message; };
		w.Host_->Receive (w.Bob_, "deleted in the hook");
		// Cleared so that messages handled later are not deleted by this callback.
		rec.OnGot_ = {};

		delete w.Bob_;
		QCOMPARE (removed.size (), 1);
		// The room and its participant remain. The message typed to Bob_'s host is still on the
		// wire and must drain without its target.
		QCOMPARE (account->ListEntries ().size (), 2);
		QTRY_COMPARE (w.Wire_->Pending (), 0);

		// A message deleted in hookMessageCreated is not sent.
		rec.OnCreated_ = [] (QObject *message) { delete message; };
		w.Host_->Type (w.Room_, "gone");
		QVERIFY (account->Sent_.isEmpty ());

		delete w.Room_;
		// Deleting the room takes its participant along, so the count falls from 2 to 0.
		QCOMPARE (account->ListEntries ().size (), 0);
		delete account;
		QVERIFY (w.Host_->GetProxy ()->ListAccounts ().isEmpty ());
	}
};

// The tests use pixmaps, icons and a text edit, which need the full application object this macro
// creates.
QTEST_MAIN (FakeImHostTest)
#include "fakeimhosttest.moc"
