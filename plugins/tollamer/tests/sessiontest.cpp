// One account's session against the loopback service: handshakes, their failures and
// retries, now-playing notices and submissions one at a time.
#include <QtTest>
#include <QUrlQuery>
#include <plugins/tollamer/protocol.h>
#include "tollamerfixture.h"

using namespace Velnor;
using namespace Velnor::Tollamer;
using Answer = TestSupport::LoopbackScrobblerService::Answer;

// Each test queues the service's odd answers before the session asks, makes a session and lets the
// QTRY macros run the event loop until the expected state is there. When the queued answers are
// used up, the service answers normally, which is how a retry succeeds. What arrived is read from
// the service's lists of handshakes, notices and submissions, and what the user was told from the
// harness's notifications.
class SessionTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<Test::Harness> H_;
private slots:
	void init ()
	{
		H_ = std::make_unique<Test::Harness> ();
		// Waits of tens of milliseconds let several retries fit into the time a QTRY check allows.
		H_->Config_.ReauthDelayMs_ = 50;
		H_->Config_.FailedSubmitDelayMs_ = 50;
		H_->Config_.SubmitDelayMs_ = 20;
		// The accented letter makes the token depend on how the password is encoded, so a valid
		// token shows that both sides hash the same bytes.
		H_->AddUser ("alice", QString::fromUtf8 ("sécret"));
	}

	void cleanup ()
	{
		H_.reset ();
	}

	void handshake ()
	{
		const auto session = H_->MakeSession ("alice");
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
		QCOMPARE (session->GetSessionId (), H_->Service_.GetSessionId ());

		QCOMPARE (H_->Service_.Handshakes_.size (), 1);
		const auto& hs = H_->Service_.Handshakes_.at (0);
		QStringList keys;
		for (const auto& item : hs.Query_)
			keys << item.first;
		// The query is compared as an ordered list, so a moved, extra or repeated parameter fails.
		QCOMPARE (keys, (QStringList { "hs", "p", "c", "v", "u", "t", "a" }));
		QCOMPARE (hs.Query_.at (0).second, QString { "true" });
		QCOMPARE (hs.Query_.at (1).second, QString { "1.2" });
		QCOMPARE (hs.Query_.at (2).second, QString { "tst" });
		QCOMPARE (hs.Query_.at (3).second, QString { "1.0" });
		QCOMPARE (hs.Query_.at (4).second, QString { "alice" });
		// The time comes from the harness clock, not the system's, so the exact second can be
		// compared.
		QCOMPARE (hs.Query_.at (5).second, QString::number (H_->Clock_.toSecsSinceEpoch ()));
		QVERIFY (hs.TokenValid_);
		QVERIFY (hs.TimeValid_);
		QVERIFY (H_->Notifications ().isEmpty ());
	}

	void promptsWhenNoPasswordIsStored ()
	{
		// With false, the service knows the password but the credential store does not, so the
		// session must ask.
		H_->AddUser ("bob", "pw", false);
		QString label;
		// Set up before the session exists, so it is waiting when the prompt opens.
		const auto answer = Test::AnswerPrompt ("pw", &label);
		const auto session = H_->MakeSession ("bob");
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
		QVERIFY (label.contains ("<em>bob</em>"));
		QVERIFY (label.contains (ServiceCatalogue::DefaultKey));
		// What the user entered is kept in the credential store under the account's key.
		QCOMPARE (H_->Credentials_->GetSecrets ().value (Test::PasswordKey ("bob")), QString { "pw" });
		QVERIFY (H_->Notifications ().isEmpty ());
	}

	// A password that a persistent-storage plug-in keeps is taken when the credential store
	// has none.
	void passwordOfAPersistentStorage ()
	{
		H_->AddUser ("carol", "kept", false);
		H_->Storage_.GetStorage ().Values_ [Test::PasswordKey ("carol").toUtf8 ()] = QString { "kept" };
		const auto session = H_->MakeSession ("carol");
		// No prompt is answered here, so the session id could not arrive if the user were asked.
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
		QVERIFY (H_->Service_.Handshakes_.at (0).TokenValid_);
	}

	// Without a credential store the user is asked once a run for each account and told once
	// that nothing could be kept; later handshakes and new sessions of the account ask nothing.
	void withoutAStoreAskedOnceARun ()
	{
		// This also hides the password that init stored for alice, so both accounts have to be
		// asked.
		H_->Credentials_->SetAvailable (false);
		H_->AddUser ("bob", "pb", false);
		QStringList asked;
		// One handler serves both prompts and tells them apart by the login in the label, since
		// the test does not rely on the order in which they open. The list is sorted later for the
		// same reason.
		const auto answers = TestSupport::AnswerEveryShown (&Test::FindPrompt, [&asked] (QWidget *prompt)
				{
					const auto dialog = qobject_cast<QInputDialog*> (prompt);
					const auto login = dialog->labelText ().contains ("<em>bob</em>") ? "bob" : "alice";
					asked << login;
					dialog->setTextValue (login == QString { "bob" } ? "pb" : QString::fromUtf8 ("sécret"));
					dialog->accept ();
				});
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "alice.*is not saved" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "bob.*is not saved" });

		auto alice = H_->MakeSession ("alice");
		const auto bob = H_->MakeSession ("bob");
		QTRY_VERIFY_WITH_TIMEOUT (!alice->GetSessionId ().isEmpty (), 30000);
		QTRY_VERIFY_WITH_TIMEOUT (!bob->GetSessionId ().isEmpty (), 30000);
		asked.sort ();
		QCOMPARE (asked, (QStringList { "alice", "bob" }));
		const auto& told = H_->Notifications ();
		// Two passwords could not be kept, but the user gets a single notice.
		QCOMPARE (told.size (), 1);
		QVERIFY2 (told.at (0).contains ("The password could not be saved: no keyring is available."), qPrintable (told.at (0)));
		QCOMPARE (H_->Consumer_.Entities_.at (0).Additional_ ["Priority"].toInt (), int { PriorityWarning });

		// A failed handshake and its retry, then the account anew.
		H_->Service_.QueueHandshakeAnswer ({ "FAILED later\n" });
		// The new session is made before the old one is destroyed. Its first handshake takes the
		// queued failure and its retry succeeds: 2 + 2 gives the 4 below.
		alice = H_->MakeSession ("alice");
		QTRY_COMPARE_WITH_TIMEOUT (H_->Service_.Handshakes_.size (), 4, 30000);
		QTRY_VERIFY_WITH_TIMEOUT (!alice->GetSessionId ().isEmpty (), 30000);
		// The passwords entered outlive the session, so neither the retry nor the new session
		// asked again.
		QCOMPARE (asked.size (), 2);
		for (const auto& hs : H_->Service_.Handshakes_)
			QVERIFY (hs.TokenValid_);
		// The second notice is the failed handshake's; the one about saving is not repeated.
		QCOMPARE (H_->Notifications ().size (), 2);
	}

	void failedHandshakes_data ()
	{
		QTest::addColumn<Answer> ("answer");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<int> ("copies");

		const auto& service = ServiceCatalogue::DefaultKey;
		QTest::newRow ("BADTIME") << Answer { "BADTIME\n" } << "Your system clock is too incorrect." << 1;
		QTest::newRow ("FAILED") << Answer { "FAILED Try later\r\n" }
				<< QString { "Temporary server failure for %1, please try again later." }.arg (service) << 1;
		QTest::newRow ("BANNED") << Answer { "BANNED\n" } << QString { "Sorry, the client is banned on %1." }.arg (service) << 1;
		// Complete but for the case of its status, and still refused: its session id is not used.
		QTest::newRow ("ok") << Answer { "ok\nsid\nhttp://x/\nhttp://y/\n" } << QString { "General server error for %1." }.arg (service) << 1;
		QTest::newRow ("garbage") << Answer { "\x01\x02 garbage" } << QString { "General server error for %1." }.arg (service) << 1;
	}

	// One notification per failure, a retry after the wait, then a session.
	void failedHandshakes ()
	{
		QFETCH (Answer, answer);
		QFETCH (QString, text);
		QFETCH (int, copies);

		// Two failures in a row, so that the retry is itself seen to fail and be retried; the
		// third handshake succeeds.
		for (int i = 0; i < 2 * copies; ++i)
			H_->Service_.QueueHandshakeAnswer (answer);
		const auto session = H_->MakeSession ("alice");
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
		QCOMPARE (H_->Service_.Handshakes_.size (), 2 * copies + 1);
		QCOMPARE (H_->Notifications (), (QStringList { text, text }));
	}

	// The network access manager may try a closed GET once more by itself: each round of
	// the session still ends in one notice.
	void closedConnections ()
	{
		// Three notices could take six requests if each round is tried twice, so 40 leaves ample
		// room before a normal answer could come.
		for (int i = 0; i < 40; ++i)
			H_->Service_.QueueHandshakeAnswer ({ {}, true });
		const auto session = H_->MakeSession ("alice");
		QTRY_VERIFY_WITH_TIMEOUT (H_->Notifications ().size () >= 3, 30000);
		const auto text = QString { "General server error for %1." }.arg (ServiceCatalogue::DefaultKey);
		for (const auto& notice : H_->Notifications ())
			QCOMPARE (notice, text);
		QVERIFY (H_->Service_.Handshakes_.size () >= H_->Notifications ().size ());
		QVERIFY (session->GetSessionId ().isEmpty ());
	}

	// Bad authentication asks at once, without the stored password.
	void badAuthPrompts ()
	{
		H_->Service_.QueueHandshakeAnswer ({ "BADAUTH\n" });
		QString label;
		const auto answer = Test::AnswerPrompt ("retyped", &label);
		// The service now knows just the new password, so a valid second token proves that the
		// typed one was used and not the stored one.
		H_->Service_.SetPassword ("alice", "retyped");
		const auto session = H_->MakeSession ("alice");
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
		QVERIFY (!label.isEmpty ());
		QCOMPARE (H_->Service_.Handshakes_.size (), 2);
		QVERIFY (H_->Service_.Handshakes_.at (1).TokenValid_);
		QCOMPARE (H_->Notifications (), QStringList { QString { "Invalid authentication on %1." }.arg (ServiceCatalogue::DefaultKey) });
	}

	void cancelledPromptEndsAttempts ()
	{
		H_->Service_.QueueHandshakeAnswer ({ "BADAUTH\n" });
		const auto answer = Test::AnswerPrompt ({});
		const auto session = H_->MakeSession ("alice");
		// Waits until the prompt has been met and dismissed.
		QTRY_VERIFY_WITH_TIMEOUT (!answer, 30000);
		// A cancelled prompt schedules nothing: no handshake follows.
		QVERIFY (session->GetSessionId ().isEmpty ());
		QCOMPARE (H_->Service_.Handshakes_.size (), 1);
		QCOMPARE (H_->Notifications ().size (), 1);
	}

	void nowPlaying ()
	{
		auto session = H_->MakeSession ("alice");
		// Without a session nothing is sent.
		session->NowPlaying ({ Test::Track ("early"), H_->Clock_ });
		// The early notice is dropped, not kept for later: the service goes on to see one notice,
		// and it is "played".
		QCOMPARE (H_->CountRequests ("/np"), 0);
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);

		session->NowPlaying ({ Test::Track ("played"), H_->Clock_ });
		QTRY_COMPARE_WITH_TIMEOUT (H_->Service_.NowPlaying_.size (), 1, 30000);
		const auto& post = H_->Service_.NowPlaying_.at (0);
		QCOMPARE (post.Value ("t"), QString { "played" });
		QCOMPARE (post.Value ("s"), session->GetSessionId ());
		QVERIFY (!post.Has ("t[0]"));
		for (const auto key : { "o", "r", "m", "o[0]", "r[0]", "m[0]" })
			QVERIFY (!post.Has (key));
	}

	void submissionsOneAtATime ()
	{
		const auto session = H_->MakeSession ("alice");
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);

		// The 300 ms delay keeps "first" in flight while the other two are handed over, and the
		// extra lines must not spoil the OK.
		H_->Service_.QueueSubmissionAnswer ({ "OK\nmore\nlines\n", false, 300 });
		session->Submit ({ Test::Track ("first"), H_->Clock_ });
		QVERIFY (session->GetInFlight ().IsPresent ());
		session->Submit ({ Test::Track ("second"), H_->Clock_ });
		session->Submit ({ Test::Track ("third"), H_->Clock_ });
		QCOMPARE (session->GetQueue ().size (), 2);

		// The queue drains by itself, from its head, with no further call to Submit.
		QTRY_COMPARE_WITH_TIMEOUT (H_->Service_.Submissions_.size (), 3, 30000);
		QStringList titles;
		for (const auto& post : H_->Service_.Submissions_)
			titles << post.Value ("t[0]");
		QCOMPARE (titles, (QStringList { "first", "second", "third" }));
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetInFlight ().IsPresent (), 30000);
		QVERIFY (session->GetQueue ().isEmpty ());
	}

	void failedSubmissionsComeBack_data ()
	{
		QTest::addColumn<Answer> ("answer");
		QTest::newRow ("BADSESSION") << Answer { "BADSESSION\n" };
		QTest::newRow ("FAILED") << Answer { "FAILED oops\n" };
		QTest::newRow ("garbage") << Answer { "\xff\xfe" };
		QTest::newRow ("empty") << Answer { "" };
		QTest::newRow ("closed") << Answer { {}, true };
	}

	// The track goes back to the queue and is sent again with the same session id.
	void failedSubmissionsComeBack ()
	{
		QFETCH (Answer, answer);

		const auto session = H_->MakeSession ("alice");
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
		const auto sessionId = session->GetSessionId ();

		H_->Service_.QueueSubmissionAnswer (answer);
		session->Submit ({ Test::Track ("retried"), H_->Clock_ });
		// The failed post and its retry, which comes after the 50 ms wait.
		QTRY_COMPARE_WITH_TIMEOUT (H_->Service_.Submissions_.size (), 2, 30000);
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetInFlight ().IsPresent (), 30000);

		for (const auto& post : H_->Service_.Submissions_)
		{
			QCOMPARE (post.Value ("t[0]"), QString { "retried" });
			QCOMPARE (post.Value ("s"), sessionId);
		}
		// Even BADSESSION brings no new handshake, and a failed submission is not told to the
		// user.
		QCOMPARE (H_->Service_.Handshakes_.size (), 1);
		QVERIFY (H_->Notifications ().isEmpty ());
		QVERIFY (session->GetQueue ().isEmpty ());
	}

	// A track submitted before the handshake is queued, then sent once the session is there.
	void queuedBeforeTheSession ()
	{
		// Two lines give a session id but no addresses. The 200 ms delay lets Submit come before
		// the session.
		H_->Service_.QueueHandshakeAnswer ({ "OK\nsid\n", false, 200 });
		const auto session = H_->MakeSession ("alice");
		session->Submit ({ Test::Track ("waiting"), H_->Clock_ });
		QCOMPARE (session->GetQueue ().size (), 1);
		// That session names no submission address: the post fails and comes back.
		QTRY_VERIFY_WITH_TIMEOUT (!session->GetSessionId ().isEmpty (), 30000);
		QTRY_COMPARE_WITH_TIMEOUT (session->GetQueue ().size (), 1, 30000);
		QVERIFY (H_->Service_.Submissions_.isEmpty ());
	}

	void unansweredAndBrokenReplies_data ()
	{
		QTest::addColumn<QList<Answer>> ("handshake");
		QTest::addColumn<QList<Answer>> ("submission");
		QTest::addColumn<int> ("notifications");

		// An answer with the last flag set is never sent, so the request ends by the session's
		// time-out.
		const Answer silent { {}, false, 0, true };
		QTest::newRow ("handshake never answered") << QList<Answer> { silent } << QList<Answer> {} << 1;
		QTest::newRow ("submission never answered") << QList<Answer> {} << QList<Answer> { silent } << 0;
		// The length of 19 keeps the NUL in the array. Reading ends there, so no session line
		// remains after the OK.
		QTest::newRow ("OK without its session line")
				<< QList<Answer> { { QByteArray { "OK\r\n\0SID\nhttp://x/\n", 19 } } } << QList<Answer> {} << 1;
		// The line holds a blank, so it is not skipped as an empty one; trimmed, it gives an empty
		// session id instead of the address below it.
		QTest::newRow ("OK with an empty session line")
				<< QList<Answer> { { "OK\n \nhttp://x/np\nhttp://x/s\n" } } << QList<Answer> {} << 1;
	}

	// A request without an answer within the time-out, or an "OK" without a session id, is a
	// failure: told as such for a handshake, then retried; the track is sent after the retry.
	void unansweredAndBrokenReplies ()
	{
		QFETCH (QList<Answer>, handshake);
		QFETCH (QList<Answer>, submission);
		QFETCH (int, notifications);

		// Set before the session is made, so a silent request fails after half a second.
		H_->Config_.RequestTimeoutMs_ = 500;
		for (const auto& answer : handshake)
			H_->Service_.QueueHandshakeAnswer (answer);
		for (const auto& answer : submission)
			H_->Service_.QueueSubmissionAnswer (answer);

		const auto session = H_->MakeSession ("alice");
		session->Submit ({ Test::Track ("sent"), H_->Clock_ });
		// A failed handshake leaves the queued track to be sent once, 2 - 1; a failed submission
		// takes two posts, 2 - 0. All three conditions are polled together, as the record in
		// flight and the queue can each be empty for a while between attempts.
		QTRY_VERIFY_WITH_TIMEOUT (H_->Service_.Submissions_.size () == 2 - notifications &&
				!session->GetInFlight ().IsPresent () && session->GetQueue ().isEmpty (), 30000);

		QCOMPARE (H_->Service_.Handshakes_.size (), 1 + notifications);
		for (const auto& post : H_->Service_.Submissions_)
			QCOMPARE (post.Value ("t[0]"), QString { "sent" });
		QCOMPARE (session->GetSessionId (), H_->Service_.GetSessionId ());
		const auto& text = QString { "General server error for %1." }.arg (ServiceCatalogue::DefaultKey);
		QCOMPARE (H_->Notifications (), notifications ? QStringList { text } : QStringList {});
	}
};

QTEST_MAIN (SessionTest)
#include "sessiontest.moc"
