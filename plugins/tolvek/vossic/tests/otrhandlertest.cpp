/*
 * Drives the OTR handler through fake hosts, entries and wires, and checks what a user sees in a
 * chat, what travels on the wire and the handler's own counters. Tests build either an OtrPair,
 * two handlers talking to each other, or a PeerChat, one handler talking to a separate Python
 * process. Dialogs are modal, so an answer has to be armed with one of the helpers before the
 * action that opens the dialog. Much of the work finishes in the event loop, which is why results
 * are often awaited with the QTRY macros instead of being read at once.
 */
#include <sys/stat.h>
#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/tolvek/iclentry.h>
#include <plugins/tolvek/vossic/authenticator.h>
#include <plugins/tolvek/vossic/initiateauthdialog.h>
#include <plugins/tolvek/vossic/otrhandler.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimhostplugin.h>
#include <tests/support/tolvek/fakeimmessage.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include <tests/support/tolvek/fakeimwire.h>
#include <tests/support/tolvek/otrpair.h>
#include <interfaces/priority.h>
#include <util/sys/paths.h>
#include <util/xpc/defaulthookproxy.h>
// Gives the declarations in privkey.h C linkage, so that the call to otrl_privkey_fingerprint
// links against the C library.
extern "C"
{
#include <libotr/privkey.h>
}

using namespace Velnor;
using namespace Velnor::TestSupport;
using namespace Velnor::Tolvek::Vossic;

namespace
{
	// The widget must be a message box that has this button: neither the cast nor the lookup is
	// checked.
	void Click (QWidget *w, QMessageBox::StandardButton button)
	{
		qobject_cast<QMessageBox*> (w)->button (button)->click ();
	}

	// Arms an answer for the next modal dialog and returns before that dialog exists. The text is
	// therefore copied into the lambda, while label is kept as a pointer and must outlive the
	// dialog. A dialog of another kind is left untouched.
	QPointer<QTimer> AnswerText (const QString& text, QString *label = nullptr)
	{
		return AnswerNextModal ([text, label] (QWidget *w)
				{
					const auto dia = qobject_cast<QInputDialog*> (w);
					if (!dia)
						return;
					if (label)
						*label = dia->labelText ();
					dia->setTextValue (text);
					dia->accept ();
				});
	}

	// Arms one answer for a message box; text, if given, is filled in when the box appears, so it
	// has to stay alive until then.
	QPointer<QTimer> AnswerBox (QString *text = nullptr)
	{
		return AnswerNextModal ([text] (QWidget *w)
				{
					if (const auto box = qobject_cast<QMessageBox*> (w))
					{
						if (text)
							*text = box->text ();
						// A box without an OK button is closed through accept(), so that its
						// nested event loop ends as well.
						box->button (QMessageBox::Ok) ? box->button (QMessageBox::Ok)->click () : box->accept ();
					}
				});
	}

	/** Closes every message box while it lives, keeping their texts. */
	struct BoxCollector
	{
		QStringList Texts_;
		// The lambda holds this, so a collector must stay where it was built. Being declared after
		// Texts_, the timer is destroyed first and cannot append to a dead list.
		std::unique_ptr<QTimer> Timer_ = AnswerEveryModal ([this] (QWidget *w)
				{
					const auto box = qobject_cast<QMessageBox*> (w);
					// Input dialogs and Yes/No questions are passed over, which lets a collector
					// run beside AnswerText or AnswerNextModal in the same test.
					if (!box || !box->button (QMessageBox::Ok))
						return;
					Texts_ << box->text ();
					box->button (QMessageBox::Ok)->click ();
				});
	};

	/** Alice's handler against the outside OTR peer as Bob, on a pipe. */
	struct PeerChat
	{
		// The order of the members matters on destruction: the wire goes first because it points
		// at the process and Bob's entry, and the plugin that A_ and Bob_ were obtained from goes
		// last.
		FakeImHostPlugin Plugin_ { "org.Velnor.Test.TolvekHost" };
		FakeImHost *A_;
		FakeImEntry *Bob_;
		std::unique_ptr<OtrSide> Alice_;
		QProcess Peer_;
		std::unique_ptr<FakeImWire> Pipe_;

		explicit PeerChat (const QStringList& options)
		{
			// The host's accounts and Bob's entry are looked up right below, so the world has to
			// be built first.
			Plugin_.BuildPairedWorld ();
			A_ = Plugin_.GetHost ();
			Bob_ = A_->GetAccounts ().first ()->FindEntry ("bob@example.org");
			Alice_ = std::make_unique<OtrSide> (A_, "tolvek/otr-alice/", true);
			// The peer's stderr is passed on to the test's own, so its diagnostics appear in the
			// test log.
			Peer_.setProcessChannelMode (QProcess::ForwardedErrorChannel);
			Peer_.start ("/usr/bin/python3", QStringList { VELNOR_OTR_PEER, OtrTestKeys (),
					"bob@example.org", "alice@example.net" } + options);
			// The wire is attached only after this wait. A failed start is not reported from here;
			// outsidePeer checks the process state itself.
			Peer_.waitForStarted ();
			Pipe_ = std::make_unique<FakeImWire> (Bob_, &Peer_);
		}

		~PeerChat ()
		{
			// End of input is the peer's signal to leave by itself. It is killed only if it is
			// still running after waitForFinished's default 30 seconds.
			Peer_.closeWriteChannel ();
			if (!Peer_.waitForFinished ())
				Peer_.kill ();
		}

		// Spins the event loop until Alice's chat shows the start notice, and returns false after
		// 60 seconds without it.
		bool WaitPrivate ()
		{
			return QTest::qWaitFor ([this] { return ShownContains (A_, Bob_, "Private conversation started"); }, 60000);
		}
	};

	// Feeds one wire record to the otr_parse tool and returns its description. Closing the input
	// lets the tool finish. If it cannot be started, the returned text lacks "Data Message", so
	// the caller's check fails.
	QString Parse (const QString& message)
	{
		QProcess parse;
		parse.start ("otr_parse", QStringList {});
		if (!parse.waitForStarted ())
			return "otr_parse did not start";
		parse.write (message.toUtf8 () + '\n');
		parse.closeWriteChannel ();
		parse.waitForFinished ();
		return QString::fromUtf8 (parse.readAllStandardOutput ());
	}
}

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class OtrHandlerTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// Has to come before any other use of libotr: it checks that the library fits the headers
		// and sets the library up.
		OTRL_INIT;
	}

	void privateChatBetweenTwoHandlers ()
	{
		OtrPair p;
		QVERIFY (p.StartPrivate ());
		QVERIFY (p.Bob_->H_->IsOtrEnabled (p.AliceAtBob_));

		const QString secret { "meet me at the old mill at nine" };
		// Counted after the key exchange, so a larger number later shows that the typed message
		// itself went over the wire.
		const auto before = p.Wire_->Records_.size ();
		p.A_->Type (p.BobAtAlice_, secret);
		// The sender's chat shows the plain text at once, while the receiver's copy arrives
		// through the event loop and must be awaited.
		QVERIFY (ShownContains (p.A_, p.BobAtAlice_, "> " + secret));
		QTRY_VERIFY (ShownContains (p.B_, p.AliceAtBob_, "< " + secret));
		QVERIFY (p.Wire_->Records_.size () > before);
		// The records of the key exchange are checked too, not just the last one.
		for (const auto& record : p.Wire_->Records_)
			QVERIFY2 (!record.contains (secret), qPrintable (record));
		QVERIFY (Parse (p.Wire_->Records_.last ()).contains ("Data Message"));

		p.B_->Type (p.AliceAtBob_, "and the reply");
		QTRY_VERIFY (ShownContains (p.A_, p.BobAtAlice_, "< and the reply"));

		OtrToggle (p.A_, p.BobAtAlice_)->trigger ();
		QVERIFY (ShownContains (p.A_, p.BobAtAlice_, "Private conversation closed"));
		QTRY_VERIFY (ShownContains (p.B_, p.AliceAtBob_,
				"Alice (alice@example.net) has ended the private conversation with you, you should do the same."));
		// Bob's side still counts as enabled after Alice has ended hers; the notice he has just
		// seen asks him to end it himself.
		QVERIFY (p.Bob_->H_->IsOtrEnabled (p.AliceAtBob_));
		// A maximum of 1 means libotr was entered, but not a second time from inside one of its
		// own callbacks. Other tests repeat this check after longer exchanges.
		QCOMPARE (p.Alice_->H_->GetMaxLibotrDepth (), 1);
		QCOMPARE (p.Bob_->H_->GetMaxLibotrDepth (), 1);
	}

	// A data message delivered again, as often as whoever sits on the wire likes, is never
	// shown twice, and the conversation goes on.
	void replayedDataMessage ()
	{
		OtrPair p;
		QVERIFY (p.StartPrivate ());
		p.B_->Type (p.AliceAtBob_, "only once");
		// Waiting until nothing is pending makes sure that the last record is Bob's message and
		// that no other record is still on its way.
		QTRY_VERIFY (ShownContains (p.A_, p.BobAtAlice_, "< only once") && !p.Wire_->Pending ());
		const auto data = p.Wire_->Records_.last ();
		QVERIFY (data.startsWith ("?OTR:AAMD"));

		// The copies are handed straight to Alice's host, without going over the wire again.
		for (int i = 0; i < 5; ++i)
			p.A_->Receive (p.BobAtAlice_, data);
		// Lets anything Alice sent in reaction to the copies reach Bob before he writes again.
		QTRY_VERIFY (!p.Wire_->Pending ());
		p.B_->Type (p.AliceAtBob_, "and after");
		QTRY_VERIFY (ShownContains (p.A_, p.BobAtAlice_, "< and after"));
		// Six deliveries in all, the original and five copies, must leave exactly one line.
		QCOMPARE (p.A_->Shown (p.BobAtAlice_).filter ("only once").size (), 1);
	}

	void smp_data ()
	{
		// Method 0 asks a question and 1 uses a shared secret, as cast to SmpMethod below. The
		// answer column is what Alice enters and reply is what Bob types at his prompt.
		QTest::addColumn<int> ("method");
		QTest::addColumn<QString> ("answer");
		QTest::addColumn<QString> ("reply");
		QTest::addColumn<QString> ("outcome");

		QTest::newRow ("question, equal") << 0 << "blue" << "blue" << "authenticated successfully";
		QTest::newRow ("question, different") << 0 << "blue" << "red" << "Failed to authenticate";
		QTest::newRow ("secret, equal") << 1 << "s3cret" << "s3cret" << "authenticated successfully";
		QTest::newRow ("secret, different") << 1 << "s3cret" << "other" << "Failed to authenticate";
	}

	void smp ()
	{
		QFETCH (int, method);
		QFETCH (QString, answer);
		QFETCH (QString, reply);
		QFETCH (QString, outcome);

		OtrPair p;
		QVERIFY (p.StartPrivate ());

		QString prompt;
		// Both handlers live in this process, so Bob's prompt and the result boxes of both sides
		// all open here. The collector takes the boxes and AnswerText the prompt.
		BoxCollector boxes;
		AnswerText (reply, &prompt);
		p.Alice_->H_->startAuth (p.BobAtAlice_, static_cast<SmpMethod> (method), "Favourite colour?", answer);
		QTRY_VERIFY_WITH_TIMEOUT (!prompt.isEmpty (), 30000);
		QVERIFY (prompt.contains (method ? "shared secret" : "<em>Favourite colour?</em>"));
		// One box per side: in the row with "blue" and "red", both must say "Failed to
		// authenticate".
		QTRY_COMPARE_WITH_TIMEOUT (boxes.Texts_.size (), 2, 30000);
		QVERIFY2 (boxes.Texts_.filter (outcome).size () == 2, qPrintable (boxes.Texts_.join ('\n')));
		// Each side names the other one, so Alice's box mentions Bob and Bob's box mentions Alice.
		QVERIFY (boxes.Texts_.filter ("<em>Bob</em>").size () == 1);
		QVERIFY (boxes.Texts_.filter ("<em>Alice</em>").size () == 1);
		QCOMPARE (p.Alice_->H_->GetMaxLibotrDepth (), 1);
		QCOMPARE (p.Bob_->H_->GetMaxLibotrDepth (), 1);
	}

	void emptyReplyAbortsAndNextEventMakesNewAuthenticator ()
	{
		OtrPair p;
		QVERIFY (p.StartPrivate ());

		QString prompt;
		BoxCollector boxes;
		// Accepting the prompt with an empty text makes Bob abort the exchange, after which his
		// authenticator must be gone.
		AnswerText ({}, &prompt);
		p.Alice_->H_->startAuth (p.BobAtAlice_, SmpMethod::SharedSecret, {}, "s3cret");
		QTRY_VERIFY_WITH_TIMEOUT (!prompt.isEmpty (), 30000);
		QTRY_VERIFY (!p.Bob_->H_->GetAuthenticator (p.AliceAtBob_));
		// Alice is told the exchange was aborted.
		QTRY_COMPARE_WITH_TIMEOUT (boxes.Texts_.size (), 1, 30000);
		QVERIFY (boxes.Texts_.first ().contains ("Failed to authenticate"));

		// Without clearing it, the wait below would be satisfied by the first prompt's text. A
		// second prompt shows that a new authenticator was made for the new request.
		prompt.clear ();
		AnswerText ({}, &prompt);
		p.Alice_->H_->startAuth (p.BobAtAlice_, SmpMethod::SharedSecret, {}, "s3cret");
		QTRY_VERIFY_WITH_TIMEOUT (!prompt.isEmpty (), 30000);
	}

	void outsidePeer_data ()
	{
		QTest::addColumn<bool> ("peerBegins");
		QTest::newRow ("we begin") << false;
		QTest::newRow ("the peer begins") << true;
	}

	void outsidePeer ()
	{
		QFETCH (bool, peerBegins);
		// With --query the peer opens the conversation; without it Alice's switch has to be
		// triggered below.
		PeerChat chat { peerBegins ? QStringList { "--query" } : QStringList {} };
		QVERIFY (chat.Peer_.state () == QProcess::Running);
		if (!peerBegins)
			OtrToggle (chat.A_, chat.Bob_)->trigger ();
		QVERIFY2 (chat.WaitPrivate (), qPrintable (chat.A_->Shown (chat.Bob_).join ('\n')));
		QVERIFY (chat.Alice_->H_->IsOtrEnabled (chat.Bob_));

		const QString secret { "the key is under the third stone" };
		chat.A_->Type (chat.Bob_, secret);
		QVERIFY (ShownContains (chat.A_, chat.Bob_, "> " + secret));
		// The peer sends back what it decrypted with "echo: " in front, so this one line proves
		// both directions: it could read Alice's message and she could read its reply.
		QTRY_VERIFY_WITH_TIMEOUT (ShownContains (chat.A_, chat.Bob_, "< echo: " + secret), 30000);
		for (const auto& record : chat.Pipe_->Records_)
			QVERIFY2 (!record.contains (secret), qPrintable (record));
		QCOMPARE (chat.Alice_->H_->GetMaxLibotrDepth (), 1);
	}

	void outsidePeerSmp_data ()
	{
		// The ours column is the secret on Alice's side and theirs the one given to the peer,
		// whichever of them asks.
		QTest::addColumn<bool> ("peerAsks");
		QTest::addColumn<int> ("method");
		QTest::addColumn<QString> ("ours");
		QTest::addColumn<QString> ("theirs");
		QTest::addColumn<bool> ("success");

		QTest::newRow ("we ask a question, equal") << false << 0 << "blue" << "blue" << true;
		QTest::newRow ("we ask a question, different") << false << 0 << "blue" << "red" << false;
		QTest::newRow ("we share a secret, equal") << false << 1 << "s3cret" << "s3cret" << true;
		QTest::newRow ("the peer asks a question, equal") << true << 0 << "blue" << "blue" << true;
		QTest::newRow ("the peer shares a secret, different") << true << 1 << "s3cret" << "other" << false;
	}

	void outsidePeerSmp ()
	{
		QFETCH (bool, peerAsks);
		QFETCH (int, method);
		QFETCH (QString, ours);
		QFETCH (QString, theirs);
		QFETCH (bool, success);

		const QString question { "Favourite colour?" };
		QStringList options;
		if (peerAsks)
		{
			// When the peer asks, it gets its secret through --smp-init, plus the question for
			// method 0. Otherwise --smp-secret holds the reply it gives to Alice.
			options << "--smp-init" << theirs;
			if (!method)
				options << "--smp-question" << question;
		}
		else
			options << "--smp-secret" << theirs;

		// The constructor starts the process, so the options must be complete by now.
		PeerChat chat { options };
		BoxCollector boxes;
		QString prompt;
		// Armed before the conversation starts, because the peer may ask as soon as it is private.
		// When Alice asks, no prompt opens on her side.
		if (peerAsks)
			AnswerText (ours, &prompt);
		OtrToggle (chat.A_, chat.Bob_)->trigger ();
		QVERIFY (chat.WaitPrivate ());
		if (!peerAsks)
			chat.Alice_->H_->startAuth (chat.Bob_, static_cast<SmpMethod> (method), question, ours);

		// The peer reports its result as an ordinary chat message, hence the "< " of an incoming
		// line.
		const auto& peerOutcome = success ? "< smp: succeeded" : "< smp: failed";
		QTRY_VERIFY2_WITH_TIMEOUT (ShownContains (chat.A_, chat.Bob_, peerOutcome),
				qPrintable (chat.A_->Shown (chat.Bob_).join ('\n')), 60000);
		// The peer also aborts after a failed check: a second failure box then.
		QTRY_VERIFY_WITH_TIMEOUT (!boxes.Texts_.isEmpty (), 30000);
		for (const auto& text : boxes.Texts_)
			QVERIFY2 (text.contains (success ? "authenticated successfully" : "Failed to authenticate"),
					qPrintable (boxes.Texts_.join ('\n')));
		// The question is checked where it was received: in Alice's prompt if the peer asked, or
		// in the peer's report if she did. A secret shared by Alice has no question to look for.
		if (peerAsks)
			QVERIFY2 (prompt.contains (method ? "shared secret" : "<em>" + question + "</em>"), qPrintable (prompt));
		else if (!method)
			QVERIFY (ShownContains (chat.A_, chat.Bob_, "< smp question: " + question));
		QCOMPARE (chat.Alice_->H_->GetMaxLibotrDepth (), 1);
	}

	void bypassedText_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<bool> ("hidden");
		// The match is case-sensitive: "?OTRv3?" is hidden, but "?otrv3?" is shown like any other
		// text.
		QTest::newRow ("?OTR") << "?OTRv3?" << true;
		QTest::newRow ("?otr") << "?otrv3?" << false;
		QTest::newRow ("plain") << "hello" << false;
	}

	void bypassedText ()
	{
		QFETCH (QString, text);
		QFETCH (bool, hidden);
		OtrPair p;
		p.A_->Receive (p.BobAtAlice_, text, {}, true);
		QCOMPARE (p.A_->Shown (p.BobAtAlice_).contains ("< " + text), !hidden);
		// Depth 0 shows that a message received this way does not enter libotr at all.
		QCOMPARE (p.Alice_->H_->GetMaxLibotrDepth (), 0);
	}

	void outgoingWithoutSwitch_data ()
	{
		QTest::addColumn<bool> ("record");
		QTest::newRow ("no record") << false;
		QTest::newRow ("unchecked") << true;
	}

	void outgoingWithoutSwitch ()
	{
		QFETCH (bool, record);
		OtrPair p;
		// Only looks the switch up and does not trigger it, so the text must still leave
		// unchanged.
		if (record)
			QVERIFY (OtrToggle (p.A_, p.BobAtAlice_));
		p.A_->Type (p.BobAtAlice_, "in the clear");
		QTRY_COMPARE (p.Wire_->Records_, QStringList { "in the clear" });
	}

	void isLoggedIn_data ()
	{
		// The expected values follow libotr's convention for this callback: 1 for online, 0 for
		// offline and -1 when it cannot tell.
		QTest::addColumn<QString> ("entry");
		QTest::addColumn<bool> ("resources");
		QTest::addColumn<int> ("expected");
		QTest::newRow ("unknown") << "nobody@example.net" << false << -1;
		QTest::newRow ("offline") << "bob@example.org" << false << 0;
		QTest::newRow ("online") << "bob@example.org" << true << 1;
	}

	void isLoggedIn ()
	{
		QFETCH (QString, entry);
		QFETCH (bool, resources);
		QFETCH (int, expected);
		OtrPair p;
		// Bob counts as offline once he has no resources, though his entry still exists.
		if (!resources)
			p.BobAtAlice_->Resources_.clear ();
		const auto& ops = p.Alice_->H_->GetOps ();
		// The handler is passed as libotr's opaque callback data, which is how a plain C callback
		// reaches its object.
		QCOMPARE (ops.is_logged_in (p.Alice_->H_.get (), "alice@example.net", "xmpp", entry.toUtf8 ().constData ()), expected);
	}

	void accountName ()
	{
		OtrPair p;
		const auto& ops = p.Alice_->H_->GetOps ();
		const auto known = ops.account_name (p.Alice_->H_.get (), "alice@example.net", "xmpp");
		// The name is copied into a QByteArray before the callback's own string is given back
		// through account_name_free.
		QCOMPARE (QByteArray { known }, QByteArray { "alice@example.net" });
		ops.account_name_free (p.Alice_->H_.get (), known);
		const auto unknown = ops.account_name (p.Alice_->H_.get (), "nobody", "xmpp");
		// A null pointer and an empty string both pass here, as QByteArray treats them as equal.
		QCOMPARE (QByteArray { unknown }, QByteArray {});
		ops.account_name_free (p.Alice_->H_.get (), unknown);
	}

	void timerControl ()
	{
		OtrPair p;
		const auto& ops = p.Alice_->H_->GetOps ();
		// The argument is a number of seconds: 0 stops polling, and 7 gives a timer interval of
		// 7000 milliseconds.
		ops.timer_control (p.Alice_->H_.get (), 0);
		QVERIFY (!p.Alice_->H_->GetPollTimer ()->isActive ());
		ops.timer_control (p.Alice_->H_.get (), 7);
		QVERIFY (p.Alice_->H_->GetPollTimer ()->isActive ());
		QCOMPARE (p.Alice_->H_->GetPollTimer ()->interval (), 7000);
	}

	void messageEvents_data ()
	{
		// An empty expected text means that the event must show nothing in the chat.
		QTest::addColumn<int> ("event");
		QTest::addColumn<QString> ("message");
		QTest::addColumn<QString> ("expected");
		QTest::newRow ("0") << 0 << QString {} << QString {};
		QTest::newRow ("10") << 10 << QString {} << QString {};
		QTest::newRow ("11") << 11 << QString {} << QString {};
		// The wording comes from the error passed in by the test: GPG_ERR_BAD_SIGNATURE reads "Bad
		// signature", and gcry_error adds the application's default source, "User defined source
		// 1".
		QTest::newRow ("4") << 4 << QString {}
				<< "* Private conversation could not be set up. Error Bad signature, source User defined source 1.";
		// The message goes into rich text, so "hi <b>" has to come out as "hi &lt;b&gt;".
		QTest::newRow ("13") << 13 << "hi <b>" << "* The following message received from Bob (bob@example.org) "
				"was not encrypted: Original OTR message: hi &lt;b&gt;.";
		QTest::newRow ("2") << 2 << QString {} << "* OTR encryption error, the message has not been sent.";
	}

	void messageEvents ()
	{
		QFETCH (int, event);
		QFETCH (QString, message);
		QFETCH (QString, expected);
		OtrPair p;
		// The 1 tells libotr to add the context if it is missing, which is needed because no
		// conversation has taken place.
		const auto context = otrl_context_find (p.Alice_->H_->GetUserState (), "bob@example.org",
				"alice@example.net", "xmpp", OTRL_INSTAG_BEST, 1, nullptr, nullptr, nullptr);
		// Keeps the encoded text alive for the call below, which receives only a pointer into it.
		// A null message is passed as a null pointer.
		const auto& bytes = message.toUtf8 ();
		OTR::HandleMsgEvent (p.Alice_->H_.get (), static_cast<OtrlMessageEvent> (event), context,
				message.isNull () ? nullptr : bytes.constData (),
				gcry_error (GPG_ERR_BAD_SIGNATURE));
		QCOMPARE (p.A_->Shown (p.BobAtAlice_), expected.isEmpty () ? QStringList {} : QStringList { expected });
	}

	// A contact picks its own name, so the markup in it must be escaped wherever it is shown: in
	// chat notices, the fingerprint notice, the prompt and the result box.
	void escapedNames ()
	{
		OtrPair p;
		p.BobAtAlice_->setProperty ("unused", 0);
		const auto evil = p.A_->AddEntry (p.A_->GetAccounts ().first (), Tolvek::EntryKindContact,
				"<b>x</b>", "evil@example.org");
		const auto context = otrl_context_find (p.Alice_->H_->GetUserState (), "evil@example.org",
				"alice@example.net", "xmpp", OTRL_INSTAG_BEST, 1, nullptr, nullptr, nullptr);
		OTR::HandleMsgEvent (p.Alice_->H_.get (), OTRL_MSGEVENT_RCVDMSG_UNENCRYPTED, context, "<i>", 0);
		const auto shown = p.A_->Shown (evil).join ('\n');
		QVERIFY2 (shown.contains ("&lt;b&gt;x&lt;/b&gt;") && !shown.contains ("<b>") && !shown.contains ("<i>"),
				qPrintable (shown));

		// libotr fingerprints are 20 raw bytes; this check is about the contact's name, not their
		// content.
		unsigned char fpr [20] {};
		p.Alice_->H_->GetOps ().new_fingerprint (p.Alice_->H_.get (), nullptr, "alice@example.net", "xmpp",
				"evil@example.org", fpr);
		QVERIFY (!p.A_->Shown (evil).join ('\n').contains ("<b>"));

		const auto auth = new Authenticator { evil };
		QString prompt;
		AnswerText ("x", &prompt);
		auth->AskFor (SmpMethod::Question, "<script>", 0);
		QVERIFY2 (prompt.contains ("&lt;b&gt;x&lt;/b&gt;") && prompt.contains ("&lt;script&gt;"), qPrintable (prompt));
		QString box;
		// An answer serves a single dialog, so the result box needs one of its own.
		AnswerBox (&box);
		auth->Failed ();
		QVERIFY2 (box.contains ("&lt;b&gt;x&lt;/b&gt;") && !box.contains ("<b>"), qPrintable (box));
	}

	void initiateDialogNeedsAnAnswer ()
	{
		OtrPair p;
		InitiateAuthDialog dia { p.BobAtAlice_ };
		const auto ok = dia.findChild<QDialogButtonBox*> ("buttonBox")->button (QDialogButtonBox::Ok);
		// OK follows the answer field: disabled while empty, enabled by any text and disabled
		// again once cleared.
		QVERIFY (!ok->isEnabled ());
		dia.findChild<QLineEdit*> ("Answer_")->setText ("x");
		QVERIFY (ok->isEnabled ());
		dia.findChild<QLineEdit*> ("Answer_")->clear ();
		QVERIFY (!ok->isEnabled ());

		const auto question = dia.findChild<QLineEdit*> ("Question_");
		QVERIFY (question->isEnabled ());
		// Index 1 is the shared secret, which has no question, so that field is switched off.
		dia.findChild<QComboBox*> ("MethodBox_")->setCurrentIndex (1);
		QVERIFY (!question->isEnabled ());
		QCOMPARE (dia.GetMethod (), SmpMethod::SharedSecret);
		// With no method selected the dialog logs a warning and falls back to the shared secret.
		// ignoreMessage also fails the test if the warning does not come.
		dia.findChild<QComboBox*> ("MethodBox_")->setCurrentIndex (-1);
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown UI method" });
		QCOMPARE (dia.GetMethod (), SmpMethod::SharedSecret);
	}

	void entryActions ()
	{
		OtrPair p;
		const auto first = p.A_->EntryActions (p.BobAtAlice_);
		QCOMPARE (first.size (), 3);
		// Asking again must return the same objects, not a second set.
		QCOMPARE (p.A_->EntryActions (p.BobAtAlice_), first);

		QCOMPARE (p.A_->EntryActionAreas (first [0], p.BobAtAlice_), (QStringList { "tabContextMenu", "toolbar" }));
		QCOMPARE (p.A_->EntryActionAreas (first [1], p.BobAtAlice_), QStringList { "contactListContextMenu" });
		QCOMPARE (p.A_->EntryActionAreas (first [2], p.BobAtAlice_), QStringList { "contactListContextMenu" });
		QAction foreign { "foreign" };
		QVERIFY (p.A_->EntryActionAreas (&foreign, p.BobAtAlice_).isEmpty ());

		// The tab's switch and the contact list's switch are twins.
		const auto tabToggle = qobject_cast<QAction*> (first [0]);
		const auto listToggle = qobject_cast<QAction*> (first [1]);
		// Each twin is changed once, so the link is checked in both directions.
		listToggle->setChecked (true);
		QVERIFY (tabToggle->isChecked ());
		tabToggle->setChecked (false);
		QVERIFY (!listToggle->isChecked ());

		// Removed actions are destroyed; the next request makes new ones.
		QList<QPointer<QObject>> old;
		for (const auto action : first)
			old << action;
		p.A_->RemoveEntryActions (p.BobAtAlice_);
		for (const auto& action : old)
			QVERIFY (!action);
		// No bookkeeping may stay behind for the destroyed actions.
		QCOMPARE (p.Alice_->H_->RememberedObjects (), 0);
		QCOMPARE (p.A_->EntryActions (p.BobAtAlice_).size (), 3);
	}

	void rooms ()
	{
		OtrPair p;
		const auto account = p.A_->GetAccounts ().first ();
		const auto room = account->FindEntry ("room@conference.example.net");
		const auto carol = account->FindEntry ("room@conference.example.net/carol");
		QVERIFY (p.A_->EntryActions (room).isEmpty ());

		// An OTR query from a room participant must be shown as plain text in the room, and the
		// depth of 0 below shows that libotr did not see it.
		p.A_->Receive (carol, "?OTRv23?", {}, false, true);
		QCOMPARE (p.A_->Shown (room), QStringList { "< ?OTRv23?" });
		QCOMPARE (p.Alice_->H_->GetMaxLibotrDepth (), 0);
	}

	void authenticateAnsweredNo ()
	{
		OtrPair p;
		const auto actions = p.A_->EntryActions (p.BobAtAlice_);
		const auto menu = qobject_cast<QAction*> (actions [2])->menu ();
		QVERIFY (menu);
		const auto auth = menu->actions ().first ();
		QCOMPARE (auth->text (), QString { "Authenticate the contact" });

		QString question;
		// Reads the question and declines it. The text is checked right after trigger(), so the
		// dialog has to open and close inside that call.
		AnswerNextModal ([&question] (QWidget *w)
				{
					const auto box = qobject_cast<QMessageBox*> (w);
					question = box->text ();
					box->button (QMessageBox::No)->click ();
				});
		auth->trigger ();
		QVERIFY (question.contains ("start a private conversation"));
		// Declining must leave no trace: no conversation, no authenticator and nothing on the
		// wire.
		QVERIFY (!p.Alice_->H_->IsOtrEnabled (p.BobAtAlice_));
		QVERIFY (!p.Alice_->H_->GetAuthenticator (p.BobAtAlice_));
		QVERIFY (p.Wire_->Records_.isEmpty ());
	}

	void smpEvents_data ()
	{
		QTest::addColumn<int> ("event");
		QTest::addColumn<QString> ("box");
		// The final full stop tells the texts apart: the cheating text goes on with a colon after
		// the bracket, so it cannot pass for this one.
		QTest::newRow ("error") << static_cast<int> (OTRL_SMPEVENT_ERROR) << "Failed to authenticate <em>Bob</em> (<em>bob@example.org</em>).";
		QTest::newRow ("abort") << static_cast<int> (OTRL_SMPEVENT_ABORT) << "Failed to authenticate <em>Bob</em> (<em>bob@example.org</em>).";
		QTest::newRow ("cheated") << static_cast<int> (OTRL_SMPEVENT_CHEATED)
				<< "Failed to authenticate <em>Bob</em> (<em>bob@example.org</em>): cheating detected.";
		QTest::newRow ("in progress") << static_cast<int> (OTRL_SMPEVENT_IN_PROGRESS) << QString {};
		QTest::newRow ("success") << static_cast<int> (OTRL_SMPEVENT_SUCCESS)
				<< "Congratulations! Contact <em>Bob</em> (<em>bob@example.org</em>) authenticated successfully!";
		QTest::newRow ("failure") << static_cast<int> (OTRL_SMPEVENT_FAILURE) << "Failed to authenticate <em>Bob</em> (<em>bob@example.org</em>).";
		QTest::newRow ("another event") << static_cast<int> (OTRL_SMPEVENT_NONE) << QString {};
	}

	void smpEvents ()
	{
		QFETCH (int, event);
		QFETCH (QString, box);
		OtrPair p;
		const auto context = otrl_context_find (p.Alice_->H_->GetUserState (), "bob@example.org",
				"alice@example.net", "xmpp", OTRL_INSTAG_BEST, 1, nullptr, nullptr, nullptr);
		BoxCollector boxes;
		// Set for this event alone, because an expected warning that does not appear would fail
		// the other rows.
		if (event == OTRL_SMPEVENT_NONE)
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown SMP event" });
		p.Alice_->H_->HandleSmpEvent (static_cast<OtrlSMPEvent> (event), context, 0, {});
		// The event reaches the authenticator after the call returned.
		QVERIFY (!p.Alice_->H_->GetAuthenticator (p.BobAtAlice_));
		QTRY_VERIFY (p.Alice_->H_->GetAuthenticator (p.BobAtAlice_));
		if (box.isEmpty ())
		{
			// One more round of the event loop gives an unwanted box the chance to show up.
			QCoreApplication::processEvents ();
			QVERIFY (boxes.Texts_.isEmpty ());
		}
		else
			QTRY_VERIFY2 (boxes.Texts_.size () == 1 && boxes.Texts_.first ().contains (box),
					qPrintable (boxes.Texts_.join ('\n')));
	}

	void generationKeepsPrivateChatsEncrypted ()
	{
		OtrPair p;
		QVERIFY (p.StartPrivate ());
		// A key for another protocol is made while the chat goes on.
		p.Alice_->H_->generateKeys ("alice@example.net", "irc");
		QVERIFY (p.Alice_->H_->IsGenerating ());
		p.A_->Type (p.BobAtAlice_, "while the key is made");
		// Proves that the message was sent while the key was still being made, not after it.
		QVERIFY (p.Alice_->H_->IsGenerating ());
		QVERIFY (!p.Wire_->Records_.last ().contains ("while the key is made"));
		QVERIFY (p.Wire_->Records_.last ().startsWith ("?OTR:"));
		QTRY_VERIFY (ShownContains (p.B_, p.AliceAtBob_, "< while the key is made"));

		BoxCollector boxes;
		// Making a key can take long, hence the limit of four minutes.
		QTRY_VERIFY_WITH_TIMEOUT (!p.Alice_->H_->IsGenerating (), 240000);
		char fpr [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
		// The call returns null when there is no such key, so this also proves that the new one is
		// in the handler's user state.
		QVERIFY (otrl_privkey_fingerprint (p.Alice_->H_->GetUserState (), fpr, "alice@example.net", "irc"));
		QTRY_COMPARE (boxes.Texts_, QStringList { "Keys are generated. Thanks for your patience." });
	}

	void failingWriteKeys ()
	{
		OtrPair p;
		const auto dir = Util::CreateIfNotExists ("tolvek/otr-alice/");
		QFile::remove (dir.absoluteFilePath ("privkey"));
		// A directory in the place of the key file makes opening it for writing fail whatever the
		// user's rights are.
		QVERIFY (dir.mkdir ("privkey"));
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot write private keys" });
		p.Alice_->H_->writeKeys ();
		const auto& calls = p.Alice_->Core_->GetFakeEntityManager ()->HandleCalls_;
		QCOMPARE (calls.size (), 1);
		// The user is told through a single notification of critical priority.
		QCOMPARE (calls.first ().Entity_.Additional_ ["Priority"].toInt (), static_cast<int> (Velnor::PriorityCritical));
		// Frees the name again, as later tests keep Alice's keys in the same directory.
		QVERIFY (dir.rmdir ("privkey"));
	}

	void keyQuestionAfterTheHook ()
	{
		OtrPair p { false };
		// Counts timer ticks on the main thread; more of them after the key is made than at its
		// start show that the event loop was not blocked.
		int ticks = 0;
		QTimer gui;
		connect (&gui, &QTimer::timeout, [&ticks] { ++ticks; });
		gui.start (20);

		bool asked = false;
		int depthWhenAsked = -1;
		AnswerNextModal ([&] (QWidget *w)
				{
					asked = true;
					// Depth 0 is expected here: the question may open only after libotr has
					// returned. Otherwise its nested event loop could let another message enter
					// libotr a second time.
					depthWhenAsked = p.Alice_->H_->GetLibotrDepth ();
					// A message arriving while the question is open enters libotr afresh.
					p.A_->Receive (p.BobAtAlice_, "are you there?");
					Click (w, QMessageBox::Yes);
				});
		// Bob starts; Alice has no key yet.
		OtrToggle (p.B_, p.AliceAtBob_)->trigger ();
		QTRY_VERIFY_WITH_TIMEOUT (asked, 30000);
		QCOMPARE (depthWhenAsked, 0);
		QCOMPARE (p.Alice_->H_->GetMaxLibotrDepth (), 1);
		QTRY_VERIFY (p.Alice_->H_->IsGenerating ());
		const auto ticksAtStart = ticks;

		// A second request is ignored while the first runs.
		QVERIFY (!p.Alice_->H_->CreatePrivkey ("alice@example.net", "xmpp", false));

		BoxCollector boxes;
		QTRY_VERIFY_WITH_TIMEOUT (!p.Alice_->H_->IsGenerating (), 240000);
		QVERIFY (ticks > ticksAtStart);
		// No one triggers anything after the key is made, so the handler itself has to take up the
		// start that was left waiting.
		QTRY_VERIFY2_WITH_TIMEOUT (ShownContains (p.A_, p.BobAtAlice_, "Private conversation started"),
				qPrintable (p.A_->Shown (p.BobAtAlice_).join ('\n') + "\n--\n" + p.Wire_->Records_.join ('\n')), 30000);
		QTRY_VERIFY_WITH_TIMEOUT (ShownContains (p.B_, p.AliceAtBob_, "Private conversation started"), 30000);
		QTRY_COMPARE (boxes.Texts_, QStringList { "Keys are generated. Thanks for your patience." });

		// A private conversation gets ciphertext.
		p.A_->Type (p.BobAtAlice_, "after the key");
		QTRY_VERIFY (ShownContains (p.B_, p.AliceAtBob_, "< after the key"));
		QVERIFY (!p.Wire_->Records_.join ('\n').contains ("after the key"));

		struct stat st {};
		// encodeName turns the path into the file system's encoding for the C call.
		QCOMPARE (::stat (QFile::encodeName (Util::CreateIfNotExists ("tolvek/otr-alice/")
				.absoluteFilePath ("privkey")).constData (), &st), 0);
		// Masking leaves the permission bits: only the owner may read and write the private keys.
		QCOMPARE (st.st_mode & 0777, 0600u);
		QCOMPARE (p.Alice_->H_->GetMaxLibotrDepth (), 1);
	}

	void entryDestroyedWhilePromptOpen_data ()
	{
		QTest::addColumn<QString> ("answer");
		// The two rows take the two ways out of the prompt: a given answer replies to Alice and an
		// empty one aborts.
		QTest::newRow ("answered") << "late";
		QTest::newRow ("empty answer") << QString {};
	}

	void entryDestroyedWhilePromptOpen ()
	{
		QFETCH (QString, answer);
		OtrPair p;
		QVERIFY (p.StartPrivate ());
		bool opened = false;
		AnswerNextModal ([&] (QWidget *w)
				{
					opened = true;
					// Removes the entry the prompt belongs to while the prompt is still open, then
					// accepts it, so the handler must cope with an entry that is gone.
					p.B_->RemoveEntry (p.AliceAtBob_);
					qobject_cast<QInputDialog*> (w)->setTextValue (answer);
					qobject_cast<QInputDialog*> (w)->accept ();
				});
		p.Alice_->H_->startAuth (p.BobAtAlice_, SmpMethod::SharedSecret, {}, "s3cret");
		QTRY_VERIFY_WITH_TIMEOUT (opened, 30000);
		QTRY_COMPARE (p.Bob_->H_->RememberedObjects (), 0);
	}

	void removedEntriesAndMessagesLeaveNoRecord ()
	{
		OtrPair p;
		QVERIFY (p.StartPrivate ());
		p.A_->Type (p.BobAtAlice_, "one");
		QTRY_VERIFY (ShownContains (p.B_, p.AliceAtBob_, "< one"));

		// A message encrypted but destroyed before the host showed it.
		const auto before = p.Alice_->H_->RememberedObjects ();
		const auto msg = p.BobAtAlice_->MakeOutgoingMessage (Tolvek::IMessage::Type::ChatMessage, {}, "never shown");
		// Calls the hook directly, so the message is encrypted and remembered without the host
		// ever showing it.
		p.Alice_->H_->HandleMessageCreated (std::make_shared<Util::DefaultHookProxy> (), msg);
		QVERIFY (msg->OtrProcessed_);
		QCOMPARE (p.Alice_->H_->RememberedObjects (), before + 1);
		// Destroying the message must drop its record, bringing the count back from before + 1 to
		// before.
		delete msg->AsObject ();
		QCOMPARE (p.Alice_->H_->RememberedObjects (), before);

		p.A_->RemoveEntry (p.BobAtAlice_);
		QTRY_COMPARE (p.Alice_->H_->RememberedObjects (), 0);
	}
};

// Provides main() with an application object, which the dialogs need. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN (OtrHandlerTest)
#include "otrhandlertest.moc"
