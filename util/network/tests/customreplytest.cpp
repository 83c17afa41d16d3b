/*
 * Checks a network reply whose content and error are set by hand: which signals it sends, in what
 * order, and what a reader gets. The signals arrive through the event loop, not during
 * SetContent(), so the tests wait for them before they compare.
 */
#include <QtTest>
#include <util/network/customnetworkreply.h>

namespace Velnor::Util
{
	class CustomReplyTest : public QObject
	{
		Q_OBJECT
	private slots:
		void noContentNoSignals ()
		{
			CustomNetworkReply reply { QUrl { "http://example.com/" } };
			QSignalSpy finished { &reply, &QNetworkReply::finished };
			// Runs the event loop for a moment, so that a signal already queued would be counted.
			QTest::qWait (20);
			QCOMPARE (finished.count (), 0);
			QCOMPARE (reply.url (), QUrl { "http://example.com/" });
		}

		void readsInChunks ()
		{
			CustomNetworkReply reply { QUrl { "http://example.com/" } };
			QStringList order;
			connect (&reply, &QNetworkReply::readyRead, [&order] { order << "readyRead"; });
			connect (&reply, &QNetworkReply::finished, [&order] { order << "finished"; });
			reply.SetContent (QByteArray { "hello world!" });
			QCOMPARE (reply.header (QNetworkRequest::ContentLengthHeader).toInt (), 12);
			// Nothing may be sent yet: a caller can still connect after SetContent().
			QVERIFY (order.isEmpty ());
			QTRY_COMPARE (order, (QStringList { "readyRead", "finished" }));
			QVERIFY (reply.isFinished ());

			char buf [5];
			QList<qint64> counts;
			for (int i = 0; i < 4; ++i)
				counts << reply.read (buf, 5);
			// Twelve bytes read in fives: 5, 5, the remaining 2, then -1 for the end.
			QCOMPARE (counts, (QList<qint64> { 5, 5, 2, -1 }));
		}

		void emptyContent ()
		{
			CustomNetworkReply reply { QUrl { "http://example.com/" } };
			QSignalSpy finished { &reply, &QNetworkReply::finished };
			reply.SetContent (QByteArray {});
			QVERIFY (finished.wait (1000));
			char c;
			// Empty content is at its end at once, so the first read gives -1 and not 0.
			QCOMPARE (reply.read (&c, 1), qint64 { -1 });
			QCOMPARE (reply.header (QNetworkRequest::ContentLengthHeader).toInt (), 0);
		}

		void contentTwiceRestarts ()
		{
			CustomNetworkReply reply { QUrl { "http://example.com/" } };
			QSignalSpy finished { &reply, &QNetworkReply::finished };
			reply.SetContent (QByteArray { "first" });
			reply.SetContent (QString { "zweité" });
			QTRY_COMPARE (finished.count (), 2);
			// The length counts bytes, not characters: the text has six letters, and "é" takes two
			// bytes in UTF-8.
			QCOMPARE (reply.header (QNetworkRequest::ContentLengthHeader).toInt (), 7);
			QCOMPARE (QString::fromUtf8 (reply.readAll ()), QString { "zweité" });
		}

		void errorArrivesWithFinished ()
		{
			CustomNetworkReply reply { QUrl { "http://example.com/" } };
			reply.SetError (QNetworkReply::ContentNotFoundError, "gone");
			reply.SetContentType ("text/plain");
			QNetworkReply::NetworkError seen = QNetworkReply::NoError;
			// The error is read inside the slot, since it must already be set when finished()
			// arrives.
			connect (&reply, &QNetworkReply::finished, [&] { seen = reply.error (); });
			reply.SetContent (QByteArray { "x" });
			QTRY_COMPARE (seen, QNetworkReply::ContentNotFoundError);
			QCOMPARE (reply.errorString (), QString { "gone" });
			QCOMPARE (reply.header (QNetworkRequest::ContentTypeHeader).toByteArray (), QByteArray { "text/plain" });
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::Util::CustomReplyTest)
#include "customreplytest.moc"
