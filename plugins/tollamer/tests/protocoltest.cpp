// What goes over the wire: request bodies as the service decodes them, handshake and
// submission replies, tokens and the messages for failed handshakes.
#include <QtTest>
#include <QCryptographicHash>
#include <plugins/tollamer/protocol.h>
#include <plugins/tollamer/tracksubmission.h>
#include <tests/support/scrobbler/loopbackscrobblerservice.h>

using namespace Velnor::Tollamer;
using Velnor::TestSupport::LoopbackScrobblerService;

namespace
{
	// Keeps order and repeats, so comparing the result also catches a moved or doubled field.
	QStringList Keys (const LoopbackScrobblerService::Fields_t& fields)
	{
		QStringList result;
		for (const auto& field : fields)
			result << field.first;
		return result;
	}
}

// Calls the functions of protocol.h directly, with no session and no network. Request bodies go
// through the loopback service's decoder and are then also checked as raw bytes, since a decoder
// could accept several encodings of one value.
class ProtocolTest : public QObject
{
	Q_OBJECT
private slots:
	// An index of -1 selects the plain keys, 0 adds "[0]" to each key but s. A track number of 0
	// drops n, and an empty session id drops s, rather than sending them empty.
	void bodies_data ()
	{
		QTest::addColumn<QString> ("sessionId");
		QTest::addColumn<int> ("index");
		QTest::addColumn<int> ("trackNumber");
		QTest::addColumn<QStringList> ("keys");

		QTest::newRow ("now playing") << "sid" << -1 << 3 << QStringList { "s", "a", "b", "t", "i", "l", "n" };
		QTest::newRow ("submission") << "sid" << 0 << 3
				<< QStringList { "s", "a[0]", "b[0]", "t[0]", "i[0]", "l[0]", "n[0]" };
		QTest::newRow ("no track number") << "sid" << 0 << 0
				<< QStringList { "s", "a[0]", "b[0]", "t[0]", "i[0]", "l[0]" };
		QTest::newRow ("no session") << "" << -1 << 0 << QStringList { "a", "b", "t", "i", "l" };
	}

	void bodies ()
	{
		QFETCH (QString, sessionId);
		QFETCH (int, index);
		QFETCH (int, trackNumber);
		QFETCH (QStringList, keys);

		TrackSubmission submission;
		submission.Info_.Artist_ = QString::fromUtf8 ("Sigur Rós & friends");
		submission.Info_.Title_ = "a+b=c/d?";
		// Unlike a track number of 0, a length of 0 is still sent, as l=0.
		submission.Info_.Length_ = 0;
		submission.Info_.TrackNumber_ = trackNumber;
		// Year and genres must add no field; the exact key list in each row shows it.
		submission.Info_.Year_ = 1999;
		submission.Info_.Genres_ = QStringList { "post-rock" };
		submission.Timestamp_ = QDateTime::fromSecsSinceEpoch (1'700'000'123);

		const auto& body = MakeRequestBody (sessionId, submission, index);
		const auto& fields = LoopbackScrobblerService::DecodeForm (body);
		QCOMPARE (Keys (fields), keys);

		const QString suffix = index < 0 ? "" : "[0]";
		LoopbackScrobblerService::Post post { body, fields };
		QCOMPARE (post.Value ("a" + suffix), submission.Info_.Artist_);
		QCOMPARE (post.Value ("t" + suffix), submission.Info_.Title_);
		// The album was never set: its key is sent with an empty value.
		QCOMPARE (post.Value ("b" + suffix), QString {});
		QCOMPARE (post.Value ("i" + suffix), QString { "1700000123" });
		QCOMPARE (post.Value ("l" + suffix), QString { "0" });
		if (!sessionId.isEmpty ())
			QCOMPARE (post.Value ("s"), sessionId);

		// As bytes: a space is %20, a non-ASCII letter its UTF-8 bytes, "[0]" unencoded.
		QVERIFY (body.contains ("=Sigur%20R%C3%B3s%20%26%20friends"));
		QVERIFY (body.contains ("=a%2Bb%3Dc%2Fd%3F"));
		QVERIFY (body.contains ("b" + suffix.toLatin1 () + "=&"));
		// A bare plus would be read as a space by form decoders, so it has to appear as %2B.
		QVERIFY (!body.contains ('+'));
	}

	void token ()
	{
		// The inner hash goes in as its hex text, not as 16 raw bytes, with the timestamp appended
		// before the second hash.
		const auto first = QCryptographicHash::hash ("pässword", QCryptographicHash::Md5).toHex ();
		QCOMPARE (MakeToken (QString::fromUtf8 ("pässword"), "1700000000"),
				QCryptographicHash::hash (first + "1700000000", QCryptographicHash::Md5).toHex ());
	}

	void handshakeReplies_data ()
	{
		QTest::addColumn<QByteArray> ("body");
		QTest::addColumn<QString> ("status");
		QTest::addColumn<QString> ("sessionId");
		QTest::addColumn<QUrl> ("nowPlaying");
		QTest::addColumn<QUrl> ("submissions");

		QTest::newRow ("OK, CR LF") << QByteArray { "OK\r\nabc\r\nhttp://h/np\r\nhttp://h/sub%20x\r\n" }
				<< "OK" << "abc" << QUrl { "http://h/np" } << QUrl::fromEncoded ("http://h/sub%20x");
		// Empty lines are skipped and the rest trimmed, so abc is the session id although it
		// stands on a later line.
		QTest::newRow ("OK, empty lines and blanks") << QByteArray { "\n OK \n\n\tabc\n\nhttp://h/np\n http://h/s \n" }
				<< "OK" << "abc" << QUrl { "http://h/np" } << QUrl { "http://h/s" };
		// A missing line leaves an empty address, and the reply still parses.
		QTest::newRow ("OK, fewer than four lines") << QByteArray { "OK\nabc\nhttp://h/np\n" }
				<< "OK" << "abc" << QUrl { "http://h/np" } << QUrl {};
		// Reading ends at the NUL, which also drops the address line after it. The explicit size
		// is needed because QByteArray would otherwise stop at the NUL itself and leave the row
		// without it.
		QTest::newRow ("text after a NUL") << QByteArray { "OK\nabc\0def\nhttp://h/np\n", sizeof ("OK\nabc\0def\nhttp://h/np\n") - 1 }
				<< "OK" << "abc" << QUrl {} << QUrl {};
		QTest::newRow ("failure") << QByteArray { "FAILED Plugin bug\n" } << "FAILED Plugin bug" << "" << QUrl {} << QUrl {};
		QTest::newRow ("empty") << QByteArray {} << "" << "" << QUrl {} << QUrl {};
		// Bytes are read as Latin-1, so 0xE9 becomes é.
		QTest::newRow ("Latin-1") << QByteArray { "OK\n\xe9t\xe9\n" } << "OK" << QString::fromUtf8 ("été") << QUrl {} << QUrl {};
	}

	void handshakeReplies ()
	{
		QFETCH (QByteArray, body);
		QFETCH (QString, status);
		QFETCH (QString, sessionId);
		QFETCH (QUrl, nowPlaying);
		QFETCH (QUrl, submissions);

		const auto& reply = ParseHandshakeReply (body);
		QCOMPARE (reply.Status_, status);
		QCOMPARE (reply.SessionId_, sessionId);
		QCOMPARE (reply.NowPlayingUrl_, nowPlaying);
		QCOMPARE (reply.SubmissionsUrl_, submissions);
	}

	void failureTexts_data ()
	{
		QTest::addColumn<QString> ("status");
		QTest::addColumn<QString> ("text");

		QTest::newRow ("BADTIME") << "BADTIME" << "Your system clock is too incorrect.";
		QTest::newRow ("FAILED") << "FAILED" << "Temporary server failure for host.example, please try again later.";
		// The status is recognised with a reason behind it, but the reason is not shown to the
		// user.
		QTest::newRow ("FAILED with a reason") << "FAILED Down for maintenance"
				<< "Temporary server failure for host.example, please try again later.";
		QTest::newRow ("BANNED") << "BANNED" << "Sorry, the client is banned on host.example.";
		QTest::newRow ("BADAUTH") << "BADAUTH" << "Invalid authentication on host.example.";
		// Case matters: a status in the wrong case gets the general text, as an empty one does.
		QTest::newRow ("ok in lower case") << "ok" << "General server error for host.example.";
		QTest::newRow ("BADTIME in lower case") << "badtime" << "General server error for host.example.";
		QTest::newRow ("empty") << "" << "General server error for host.example.";
	}

	void failureTexts ()
	{
		QFETCH (QString, status);
		QFETCH (QString, text);
		QCOMPARE (HandshakeFailureText (status, "host.example"), text);
	}

	void submissionReplies_data ()
	{
		QTest::addColumn<QByteArray> ("body");
		QTest::addColumn<bool> ("accepted");

		QTest::newRow ("OK") << QByteArray { "OK\n" } << true;
		QTest::newRow ("OK CR LF and more lines") << QByteArray { " OK\r\nsomething\nelse\n" } << true;
		QTest::newRow ("BADSESSION") << QByteArray { "BADSESSION\n" } << false;
		// Here an empty first line counts, unlike in a handshake reply, where it is skipped.
		QTest::newRow ("OK on the second line") << QByteArray { "\nOK\n" } << false;
		QTest::newRow ("FAILED") << QByteArray { "FAILED reason\n" } << false;
		QTest::newRow ("empty") << QByteArray {} << false;
		QTest::newRow ("lower case") << QByteArray { "ok\n" } << false;
	}

	void submissionReplies ()
	{
		QFETCH (QByteArray, body);
		QFETCH (bool, accepted);
		QCOMPARE (IsSubmissionAccepted (body), accepted);
	}
};

QTEST_MAIN (ProtocolTest)
#include "protocoltest.moc"
