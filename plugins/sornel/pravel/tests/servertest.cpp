/*
 * Runs an HttpServer on a free local port and talks to it over real TCP sockets within one
 * process. Before each test, init makes a fresh server and connects slots that note the
 * descriptors it hands over and those it reports gone; the first slot also writes a short audio
 * mark straight to the descriptor. The tests compare what a client receives with these notes. Most
 * waiting goes through the QTRY macros, which keep the event loop running so that the server can
 * work in between.
 */
#include <QtTest>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <sys/ioctl.h>
#include <unistd.h>
#include <linux/sockios.h>
#include <tests/support/childprocess.h>
#include "../httpserver.h"
#include "streamclient.h"

using namespace Velnor;
using namespace Velnor::SORNEL::Pravel;

namespace
{
	// Stands in for the filter's sink: it writes to the descriptor it is handed.
	const QByteArray Audio = "OggS-audio";

	// Filled by CollectMessages. A test clears it before it installs that handler.
	QStringList Logged;

	void CollectMessages (QtMsgType, const QMessageLogContext&, const QString& text)
	{
		Logged << text;
	}

	// Asks the kernel for the length of a socket queue, which QTcpSocket does not tell: its own
	// counts cover only the buffers it keeps in the process.
	int InKernel (int descriptor, unsigned long request)
	{
		int bytes = 0;
		ioctl (descriptor, request, &bytes);
		return bytes;
	}
}

class ServerTest : public QObject
{
	Q_OBJECT

	QObject Parent_;
	HttpServer *Server_ = nullptr;
	quint16 Port_ = 0;
	QList<int> Handed_;
	QList<int> Gone_;
	QList<qint64> UnsentAtHandOver_;

	// Finds the server's end of a connection among the sockets below Server_ in the object tree.
	// Without a descriptor it returns the first one it meets, which is unambiguous only while a
	// single client is connected.
	QTcpSocket* ServerSide (int descriptor = -1) const
	{
		for (const auto socket : Server_->findChildren<QTcpSocket*> ())
			if (descriptor < 0 || socket->socketDescriptor () == descriptor)
				return socket;
		return nullptr;
	}

	std::unique_ptr<QTcpSocket> Connect ()
	{
		// The result is null unless the connection stands within ten seconds, so callers check it
		// before use.
		auto socket = std::make_unique<QTcpSocket> ();
		socket->connectToHost (QHostAddress::LocalHost, Port_);
		if (!socket->waitForConnected (10000))
			return {};
		return socket;
	}
private slots:
	void init ()
	{
		Server_ = new HttpServer { &Parent_ };
		Port_ = FreePort ();
		Server_->SetAddress ("127.0.0.1", Port_);
		QCOMPARE (Server_->GetServerPort (), Port_);
		Handed_.clear ();
		Gone_.clear ();
		UnsentAtHandOver_.clear ();
		connect (Server_,
				&HttpServer::gotClient,
				this,
				[this] (int descriptor)
				{
					Handed_ << descriptor;
					// The unsent count is taken before the write below. A socket that is not found
					// gives -1, which cannot pass for the expected 0.
					const auto socket = ServerSide (descriptor);
					UnsentAtHandOver_ << (socket ? socket->bytesToWrite () : -1);
					// This write goes past the QTcpSocket's buffer. Header bytes still waiting
					// there would reach the client after the audio, and the answer would no longer
					// match.
					QCOMPARE (::write (descriptor, Audio.constData (), Audio.size ()), Audio.size ());
				});
		connect (Server_,
				&HttpServer::clientDisconnected,
				this,
				[this] (int descriptor) { Gone_ << descriptor; });
	}

	void cleanup ()
	{
		// Parent_ outlives the single test, so without this delete the old server would live on
		// beside the next one.
		delete Server_;
		Server_ = nullptr;
	}

	void requestLines_data ()
	{
		QTest::addColumn<QList<QByteArray>> ("segments");
		QTest::addColumn<QByteArray> ("answer");
		QTest::addColumn<bool> ("streams");

		const QByteArray notFound = "HTTP/1.0 404 Not Found\r\n\r\n";
		const QByteArray badRequest = "HTTP/1.0 400 Bad Request\r\n\r\n";
		using L = QList<QByteArray>;
		QTest::newRow ("GET / HTTP/1.0") << L { "GET / HTTP/1.0\r\n" } << StreamHeader + Audio << true;
		QTest::newRow ("GET / HTTP/1.1 with headers")
				<< L { "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n" } << StreamHeader + Audio << true;
		QTest::newRow ("/stream") << L { "GET /stream HTTP/1.0\r\n" } << notFound << false;
		QTest::newRow ("/?a=1") << L { "GET /?a=1 HTTP/1.0\r\n" } << notFound << false;
		QTest::newRow ("lower-case get") << L { "get / HTTP/1.0\r\n" } << badRequest << false;
		QTest::newRow ("POST") << L { "POST / HTTP/1.0\r\n" } << badRequest << false;
		QTest::newRow ("under 11 bytes") << L { "GET /\r\n" } << badRequest << false;
		QTest::newRow ("bare LF") << L { "GET / HTTP/1.0\n" } << notFound << false;
		QTest::newRow ("HEAD /") << L { "HEAD / HTTP/1.0\r\n" } << QByteArray { "HTTP/1.0 200 OK\r\n\r\n" } << false;
		QTest::newRow ("HEAD /other") << L { "HEAD /other HTTP/1.0\r\n" } << notFound << false;
		QTest::newRow ("split over segments") << L { "GE", "T / HT", "TP/1.0\r", "\n" } << StreamHeader + Audio << true;
		// Without its line end this request has 5 + 2986 + 9 = 3000 bytes.
		QTest::newRow ("3000-byte line") << L { "GET /" + QByteArray (2986, 'a') + " HTTP/1.0\r\n" } << badRequest << false;
		QTest::newRow ("3000 bytes without a line end") << L { "GET /" + QByteArray (2995, 'a') } << badRequest << false;
		// Here the line end is counted: 5 + 2032 + 11 = 2048 bytes. The expected 404 shows that a
		// line of this length is still parsed and judged by its path.
		QTest::newRow ("2048-byte line") << L { "GET /" + QByteArray (2032, 'a') + " HTTP/1.0\r\n" } << notFound << false;
	}

	void requestLines ()
	{
		QFETCH (QList<QByteArray>, segments);
		QFETCH (QByteArray, answer);
		QFETCH (bool, streams);

		const auto client = Connect ();
		QVERIFY (client);

		qint64 sent = 0;
		for (int i = 0; i < segments.size (); ++i)
		{
			client->write (segments [i]);
			QVERIFY (client->waitForBytesWritten (10000));
			sent += segments [i].size ();
			// For the split request the sums are 2, 8 and 15 bytes; the fourth segment completes
			// the line and is not checked here. The check holds only if the server leaves an
			// unfinished line unread in its socket.
			if (i + 1 < segments.size ())
			{
				// Each part reaches the server as bytes of their own, and gets no answer.
				QTRY_VERIFY (ServerSide () && ServerSide ()->bytesAvailable () == sent);
				QCOMPARE (client->bytesAvailable (), 0);
			}
		}

		// A streaming connection stays open, so the size of the answer ends the wait. A closed
		// connection ends it too, and a short answer then shows in the comparison below.
		QTRY_VERIFY_WITH_TIMEOUT (client->bytesAvailable () >= answer.size () ||
				client->state () == QAbstractSocket::UnconnectedState, 20000);
		QCOMPARE (client->readAll (), answer);

		if (streams)
		{
			QCOMPARE (Handed_.size (), 1);
			QCOMPARE (Server_->GetClientDescriptors (), Handed_);
			// The header left the socket before the descriptor was handed over.
			QCOMPARE (UnsentAtHandOver_, QList<qint64> { 0 });
			QCOMPARE (client->state (), QAbstractSocket::ConnectedState);

			client->disconnectFromHost ();
			QTRY_COMPARE (Gone_, Handed_);
			QVERIFY (Server_->GetClientDescriptors ().isEmpty ());
		}
		else
		{
			QTRY_COMPARE_WITH_TIMEOUT (client->state (), QAbstractSocket::UnconnectedState, 20000);
			QVERIFY (Handed_.isEmpty ());
			QTRY_VERIFY (!ServerSide ());
			// The disconnect signal belongs to clients that were handed over, so a refused one has
			// to vanish without it.
			QVERIFY (Gone_.isEmpty ());
		}
	}

	void silentClientIsClosedAtTheTimeOut ()
	{
		// Started before the connection is made, so the measured time covers the server's whole
		// wait. The check below allows 500 ms of slack.
		QElapsedTimer timer;
		timer.start ();
		const auto client = Connect ();
		QVERIFY (client);
		client->write ("GET / HTTP");
		QTRY_VERIFY_WITH_TIMEOUT (client->state () == QAbstractSocket::UnconnectedState, 30000);
		QVERIFY2 (timer.elapsed () >= HttpServer::RequestTimeout - 500, QByteArray::number (timer.elapsed ()));
		QCOMPARE (client->readAll (), QByteArray {});
		QVERIFY (Handed_.isEmpty ());
	}

	void streamingClientThatKeepsSendingIsDrained ()
	{
		const auto client = Connect ();
		QVERIFY (client);
		client->write ("GET / HTTP/1.0\r\n");
		QTRY_COMPARE (Handed_.size (), 1);
		const auto serverSide = ServerSide (Handed_.first ());
		QVERIFY (serverSide);

		// 128 chunks of 64 KiB make 8 MiB, far more than the 256 KiB that may remain in the
		// server's socket.
		const QByteArray chunk (64 * 1024, 'x');
		for (int i = 0; i < 128; ++i)
			client->write (chunk);

		// Everything sent has left the client and been taken from the kernel.
		QTRY_VERIFY_WITH_TIMEOUT (client->bytesToWrite () == 0 &&
				InKernel (client->socketDescriptor (), SIOCOUTQ) == 0 &&
				InKernel (Handed_.first (), FIONREAD) == 0, 30000);
		// Once the client's buffer and the kernel queues are empty, the bytes are either held in
		// the server's QTcpSocket or discarded. A small count here shows the latter.
		QVERIFY2 (serverSide->bytesAvailable () < 256 * 1024,
				QByteArray::number (serverSide->bytesAvailable ()));
		QCOMPARE (client->state (), QAbstractSocket::ConnectedState);
	}

	void setAddressTwiceLogsNothing ()
	{
		Logged.clear ();
		const auto old = qInstallMessageHandler (&CollectMessages);
		Server_->SetAddress ("127.0.0.1", Port_);
		// Restored before the comparisons, because a failing QCOMPARE returns at once and would
		// leave the collecting handler installed.
		qInstallMessageHandler (old);
		QCOMPARE (Logged, QStringList {});
		QCOMPARE (Server_->GetServerPort (), Port_);
		QVERIFY (Connect ());
	}

	void setAddressMovesTheListener ()
	{
		const auto next = FreePort ();
		Server_->SetAddress ("127.0.0.1", next);
		QCOMPARE (Server_->GetServerPort (), next);

		QTcpSocket old;
		old.connectToHost (QHostAddress::LocalHost, Port_);
		QVERIFY (!old.waitForConnected (10000));
		// Connect reads Port_, so it has to follow the move before the next call.
		Port_ = next;
		QVERIFY (Connect ());
	}

	void listeningFailureIsWarned ()
	{
		Logged.clear ();
		HttpServer second { &Parent_ };
		const auto old = qInstallMessageHandler (&CollectMessages);
		// Server_ already listens on this port, so the second server cannot bind it and has to
		// report port 0.
		second.SetAddress ("127.0.0.1", Port_);
		qInstallMessageHandler (old);
		QCOMPARE (second.GetServerPort (), 0);
		QVERIFY2 (Logged.join ('\n').contains ("cannot listen on"), qPrintable (Logged.join ('\n')));
	}
};

QTEST_MAIN (ServerTest)
#include "servertest.moc"
