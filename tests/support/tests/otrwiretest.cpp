/*
 * Holds OTR chats between fake messenger accounts with the real libotr, and checks both what the
 * users see and what travels between them. One test joins two fake hosts with an OtrAgent on each;
 * the other replaces the far side with a Python process on a pipe. In both, StartAke sends a
 * query, the two sides exchange keys through their hooks, and text is typed only after the state
 * has become encrypted. Delivery needs the event loop, so the tests poll for results instead of
 * reading them at once.
 */
#include <cstdio>
#include <QtTest>
#include <QProcess>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/tolvek/iclentry.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimhostplugin.h>
#include <tests/support/tolvek/fakeimmessage.h>
#include <tests/support/tolvek/fakeimwire.h>
extern "C"
{
#include <libotr/proto.h>
#include <libotr/tlv.h>
#include <libotr/instag.h>
#include <libotr/message.h>
#include <libotr/privkey.h>
}

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	// libotr looks up keys, instance tags and contexts by account name and protocol together, so
	// its calls must all use the same pair.
	const char * const Protocol = "xmpp";

	/** Bare libotr on the hooks of one fake host: outgoing messages are encrypted
	 * in hookMessageCreated and shown as typed, incoming ones decrypted in
	 * hookGotMessage; protocol messages libotr injects are dispatched directly.
	 */
	class OtrAgent : public QObject
	{
		Q_OBJECT

		FakeImHost *Host_;
		QByteArray Account_;
		OtrlUserState State_;
		OtrlMessageAppOps Ops_ {};
		// What the user typed, by message object, from the moment the text is replaced with cipher
		// text until the sent message comes back to be shown.
		QHash<QObject*, QString> Typed_;
	public:
		QStringList Events_;

		OtrAgent (FakeImHost *host, const QByteArray& account)
		: Host_ { host }
		, Account_ { account }
		, State_ { otrl_userstate_create () }
		{
			otrl_privkey_read (State_, VELNOR_OTR_TEST_KEYS);
			// libotr puts the new instance tag into State_ and also writes it to a file. The file
			// copy is thrown away, so each agent starts with a fresh tag.
			const auto devnull = std::fopen ("/dev/null", "w");
			otrl_instag_generate_FILEp (State_, devnull, Account_.constData (), Protocol);
			std::fclose (devnull);

			// libotr takes plain C function pointers, so these lambdas can't capture anything. The
			// agent comes back through data, which is the "this" handed to the sending and
			// receiving calls. Callbacks not set here stay null.
			Ops_.policy = [] (void*, ConnContext*) -> OtrlPolicy { return OTRL_POLICY_DEFAULT; };
			Ops_.is_logged_in = [] (void*, const char*, const char*, const char*) { return 1; };
			Ops_.inject_message = [] (void *data, const char*, const char*, const char *recipient, const char *message)
			{
				static_cast<OtrAgent*> (data)->Inject (QString::fromUtf8 (recipient), QString::fromUtf8 (message));
			};
			Ops_.gone_secure = [] (void *data, ConnContext*) { static_cast<OtrAgent*> (data)->Events_ << "gone_secure"; };
			Ops_.gone_insecure = [] (void *data, ConnContext*) { static_cast<OtrAgent*> (data)->Events_ << "gone_insecure"; };
		}

		~OtrAgent () override
		{
			otrl_userstate_free (State_);
		}

		OtrlMessageState MessageState (const QString& peer) const
		{
			// The 0 tells libotr not to create a context, so asking changes nothing. Before the
			// first contact there is none, and that counts as plaintext.
			const auto context = otrl_context_find (State_, peer.toUtf8 ().constData (),
					Account_.constData (), Protocol, OTRL_INSTAG_BEST, 0, nullptr, nullptr, nullptr);
			return context ? context->msgstate : OTRL_MSGSTATE_PLAINTEXT;
		}

		void StartAke (FakeImEntry *peer)
		{
			// This only invites the peer; the key exchange goes on in later messages, so callers
			// have to wait for MessageState to change. The text is allocated by libotr with malloc
			// and must be freed here.
			const auto query = otrl_proto_default_query_msg (Account_.constData (), OTRL_POLICY_DEFAULT);
			Inject (peer->EntryId (), QString::fromUtf8 (query));
			free (query);
		}
	public slots:
		void hookMessageCreated (Velnor::IHookProxy_ptr, QObject*, QObject *messageObj)
		{
			const auto message = qobject_cast<Tolvek::IMessage*> (messageObj);
			const auto entry = qobject_cast<Tolvek::ICLEntry*> (message->ParentEntryObject ());
			if (message->OtrBypass_ || !entry)
				return;

			char *encrypted = nullptr;
			const auto& text = message->MessageText ();
			// OTRL_FRAGMENT_SEND_SKIP makes libotr hand the message back in encrypted instead of
			// sending it through inject_message, so the host sends it as its own.
			const auto err = otrl_message_sending (State_, &Ops_, this, Account_.constData (), Protocol,
					entry->EntryId ().toUtf8 ().constData (), OTRL_INSTAG_BEST, text.toUtf8 ().constData (),
					nullptr, &encrypted, OTRL_FRAGMENT_SEND_SKIP, nullptr, nullptr, nullptr);
			if (!err && encrypted)
			{
				Typed_ [messageObj] = text;
				message->SetMessageText (QString::fromUtf8 (encrypted));
				message->OtrProcessed_ = true;
			}
			otrl_message_free (encrypted);
		}

		void hookGotMessage (Velnor::IHookProxy_ptr proxy, QObject *messageObj)
		{
			const auto message = qobject_cast<Tolvek::IMessage*> (messageObj);
			// The sent message comes back here carrying cipher text. Putting the typed text back
			// makes the host show that instead, and take () also drops the entry.
			if (message->MessageDirection () == Tolvek::IMessage::Direction::Out)
			{
				if (Typed_.contains (messageObj))
					message->SetMessageText (Typed_.take (messageObj));
				return;
			}

			const auto entry = qobject_cast<Tolvek::ICLEntry*> (message->PeerObject ());
			if (message->OtrBypass_ || !entry)
				return;

			char *plain = nullptr;
			OtrlTLV *tlvs = nullptr;
			// libotr may answer a key exchange message from inside this call, so Inject can run
			// before it returns. A nonzero result marks a protocol message that the user must not
			// see. With zero, plain holds the text to show, or stays null if the message is fine
			// as it is.
			const auto ignore = otrl_message_receiving (State_, &Ops_, this, Account_.constData (), Protocol,
					entry->EntryId ().toUtf8 ().constData (), message->MessageText ().toUtf8 ().constData (),
					&plain, &tlvs, nullptr, nullptr, nullptr);
			otrl_tlv_free (tlvs);
			if (ignore)
				proxy->CancelDefault ();
			else if (plain)
				message->SetMessageText (QString::fromUtf8 (plain));
			otrl_message_free (plain);
		}
	private:
		void Inject (const QString& recipient, const QString& text)
		{
			// The first account that knows the recipient sends the message; if none does, it is
			// dropped.
			for (const auto account : Host_->GetAccounts ())
				if (const auto entry = account->FindEntry (recipient))
				{
					const auto message = entry->MakeOutgoingMessage (Tolvek::IMessage::Type::ChatMessage, {}, text);
					message->Dispatch ();
					// Left to the event loop, so the message outlives the hook call that may have
					// led here.
					message->AsObject ()->deleteLater ();
					return;
				}
		}
	};

	/** What otr_parse says of the message. */
	QString Parse (const QString& message)
	{
		QProcess parse;
		parse.start ("otr_parse", QStringList {});
		// The returned text lacks "Data Message:", so the caller's check fails and prints it.
		if (!parse.waitForStarted ())
			return "otr_parse did not start";
		parse.write (message.toUtf8 () + '\n');
		// The end of input tells otr_parse that nothing more will come, so that it can finish.
		parse.closeWriteChannel ();
		parse.waitForFinished ();
		return QString::fromUtf8 (parse.readAllStandardOutput ());
	}
}

class OtrWireTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// libotr must be initialised before any other call to it; this slot runs once, ahead of
		// the tests.
		OTRL_INIT;
	}

	void encryptedChatOverTheWire ()
	{
		FakeImHostPlugin plugin { "org.Velnor.Test.TolvekHost" };
		plugin.BuildPairedWorld ();
		const auto aliceHost = plugin.GetHost ();
		const auto bobHost = plugin.GetPeer ();
		const auto wire = plugin.GetWire ();

		// Declared after the plugin and so destroyed before it, as each agent keeps a bare pointer
		// to a host that came from there.
		OtrAgent aliceOtr { aliceHost, "alice@example.net" };
		OtrAgent bobOtr { bobHost, "bob@example.org" };
		aliceHost->AddPlugin (&aliceOtr);
		bobHost->AddPlugin (&bobOtr);

		const auto bobAtAlice = aliceHost->GetAccounts ().first ()->FindEntry ("bob@example.org");
		const auto aliceAtBob = bobHost->GetAccounts ().first ()->FindEntry ("alice@example.net");
		QVERIFY (bobAtAlice && aliceAtBob);

		aliceOtr.StartAke (bobAtAlice);
		// Only the query can be here yet: the event loop hasn't run since, so no answer has been
		// carried.
		QCOMPARE (wire->Records_.size (), 1);
		QVERIFY (wire->Records_.first ().startsWith ("?OTR"));

		QTRY_COMPARE (aliceOtr.MessageState (bobAtAlice->EntryId ()), OTRL_MSGSTATE_ENCRYPTED);
		QTRY_COMPARE (bobOtr.MessageState (aliceAtBob->EntryId ()), OTRL_MSGSTATE_ENCRYPTED);
		// The last key exchange messages must have arrived before the records are counted below.
		QTRY_COMPARE (wire->Pending (), 0);
		QVERIFY (aliceOtr.Events_.contains ("gone_secure"));
		QVERIFY (bobOtr.Events_.contains ("gone_secure"));
		// The protocol messages were never shown.
		QVERIFY (aliceHost->Shown (bobAtAlice).isEmpty ());
		QVERIFY (bobHost->Shown (aliceAtBob).isEmpty ());

		const QString secret { "meet me at the old mill at nine" };
		// One typed message must add exactly one record, with no plain copy beside it.
		const auto before = wire->Records_.size ();
		aliceHost->Type (bobAtAlice, secret);
		QCOMPARE (aliceHost->Shown (bobAtAlice), QStringList { "> " + secret });
		QTRY_COMPARE (bobHost->Shown (aliceAtBob), QStringList { "< " + secret });

		// The wire only ever saw cipher text.
		QCOMPARE (wire->Records_.size (), before + 1);
		for (const auto& record : wire->Records_)
			QVERIFY2 (!record.contains (secret), qPrintable (record));

		// Every data message is one libotr's own parser takes apart.
		int data = 0;
		for (const auto& record : wire->Records_)
			if (record.startsWith ("?OTR:AAMD"))
			{
				++data;
				const auto& parsed = Parse (record);
				QVERIFY2 (parsed.contains ("Data Message:") && !parsed.contains ("Invalid"), qPrintable (parsed));
			}
		// Without this the loop would also pass if no record had matched the prefix.
		QVERIFY (data >= 1);
	}

	void outsidePeerOnThePipe ()
	{
		FakeImHostPlugin plugin { "org.Velnor.Test.TolvekHost" };
		plugin.BuildPairedWorld ();
		const auto host = plugin.GetHost ();
		const auto bob = host->GetAccounts ().first ()->FindEntry ("bob@example.org");

		OtrAgent otr { host, "alice@example.net" };
		host->AddPlugin (&otr);

		QProcess peer;
		// The peer's errors go to the test's own output, while its standard output stays free for
		// the messages.
		peer.setProcessChannelMode (QProcess::ForwardedErrorChannel);
		peer.start ("/usr/bin/python3", { VELNOR_OTR_PEER, VELNOR_OTR_TEST_KEYS, "bob@example.org", "alice@example.net" });
		QVERIFY (peer.waitForStarted ());
		FakeImWire pipe { bob, &peer };

		otr.StartAke (bob);
		// Longer than the usual 5 seconds of QTRY_COMPARE, as the other side is a separate process
		// that has to start first.
		QTRY_COMPARE_WITH_TIMEOUT (otr.MessageState (bob->EntryId ()), OTRL_MSGSTATE_ENCRYPTED, 30000);

		const QString secret { "the key is under the third stone" };
		host->Type (bob, secret);
		// The echo proves both directions: the peer could read the text, and its encrypted answer
		// was decrypted here.
		QTRY_VERIFY_WITH_TIMEOUT (host->Shown (bob).contains ("< echo: " + secret), 30000);
		QCOMPARE (host->Shown (bob).first (), "> " + secret);
		for (const auto& record : pipe.Records_)
			QVERIFY2 (!record.contains (secret), qPrintable (record));

		// Closing its input is the signal for the peer to stop; it must then end by itself with
		// code 0.
		peer.closeWriteChannel ();
		QVERIFY (peer.waitForFinished ());
		QCOMPARE (peer.exitCode (), 0);
	}
};

QTEST_MAIN (OtrWireTest)
#include "otrwiretest.moc"
