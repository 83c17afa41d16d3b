#include <QtTest>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <tests/support/loopbackhttpserver.h>

using namespace Velnor::TestSupport;

namespace
{
	struct Reply
	{
		int Status_ = 0;
		QByteArray Body_;
		QByteArray ContentType_;
	};

	Reply Fetch (QNetworkAccessManager& nam, const QUrl& url, const QByteArray& postBody = {})
	{
		QNetworkRequest request { url };
		request.setHeader (QNetworkRequest::ContentTypeHeader, "text/plain");
		request.setRawHeader ("X-Test", "yes");
		const auto reply = postBody.isNull () ? nam.get (request) : nam.post (request, postBody);
		QSignalSpy finished { reply, &QNetworkReply::finished };
		finished.wait (5000);
		Reply result
		{
			reply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (),
			reply->readAll (),
			reply->header (QNetworkRequest::ContentTypeHeader).toByteArray ()
		};
		delete reply;
		return result;
	}
}

class LoopbackHttpServerTest : public QObject
{
	Q_OBJECT
private slots:
	void listensOnLoopback ();
	void scriptedResponses ();
	void recordsRequests ();
	void rejectsMalformedRequest ();
	void tls ();
};

void LoopbackHttpServerTest::listensOnLoopback ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	QVERIFY (server.GetPort () > 0);
	QCOMPARE (server.GetUrl ("/a?b=1").toString (), QString { "http://127.0.0.1:%1/a?b=1" }.arg (server.GetPort ()));

	LoopbackHttpServer other;
	QVERIFY (other.Start ());
	QVERIFY (other.GetPort () != server.GetPort ());
}

void LoopbackHttpServerTest::scriptedResponses ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	server.SetResponse ("/page", "plain page", 200, "text/html");
	server.SetResponse ("/page?exact=1", "exact match");
	server.SetHandler ([] (const LoopbackHttpServer::Request& request)
			{
				return LoopbackHttpServer::Response { 201, "handled " + request.Target_, {} };
			});

	QNetworkAccessManager nam;
	auto reply = Fetch (nam, server.GetUrl ("/page?other=2"));
	QCOMPARE (reply.Status_, 200);
	QCOMPARE (reply.Body_, QByteArray { "plain page" });
	QCOMPARE (reply.ContentType_, QByteArray { "text/html" });

	QCOMPARE (Fetch (nam, server.GetUrl ("/page?exact=1")).Body_, QByteArray { "exact match" });

	reply = Fetch (nam, server.GetUrl ("/dynamic"));
	QCOMPARE (reply.Status_, 201);
	QCOMPARE (reply.Body_, QByteArray { "handled /dynamic" });

	LoopbackHttpServer bare;
	QVERIFY (bare.Start ());
	QCOMPARE (Fetch (nam, bare.GetUrl ("/none")).Status_, 404);

	// HEAD announces the length of the body it leaves out.
	const auto head = nam.head (QNetworkRequest { server.GetUrl ("/page") });
	QSignalSpy finished { head, &QNetworkReply::finished };
	QVERIFY (finished.wait (5000));
	QCOMPARE (head->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 200);
	QCOMPARE (head->header (QNetworkRequest::ContentLengthHeader).toInt (), 10);
	QVERIFY (head->readAll ().isEmpty ());
	delete head;
}

void LoopbackHttpServerTest::recordsRequests ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	server.SetResponse ("/submit", "ok");

	QNetworkAccessManager nam;
	QCOMPARE (Fetch (nam, server.GetUrl ("/submit?x=1"), "a=1&b=2").Body_, QByteArray { "ok" });

	QCOMPARE (server.GetRequests ().size (), 1);
	const auto& request = server.GetRequests ().first ();
	QCOMPARE (request.Method_, QByteArray { "POST" });
	QCOMPARE (request.Target_, QByteArray { "/submit?x=1" });
	QCOMPARE (request.Body_, QByteArray { "a=1&b=2" });
	QCOMPARE (request.GetHeader ("x-test"), QByteArray { "yes" });
	QCOMPARE (request.GetHeader ("Content-Length"), QByteArray { "7" });

	server.ClearRequests ();
	QVERIFY (server.GetRequests ().isEmpty ());
}

void LoopbackHttpServerTest::rejectsMalformedRequest ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());

	QTcpSocket socket;
	socket.connectToHost (QHostAddress::LocalHost, server.GetPort ());
	QVERIFY (socket.waitForConnected (5000));
	socket.write ("NONSENSE\r\nContent-Length: -5\r\n\r\n");

	QByteArray answer;
	QTRY_VERIFY ((answer += socket.readAll ()).contains ("\r\n\r\n"));
	QVERIFY (answer.startsWith ("HTTP/1.1 400 "));
	QVERIFY (server.GetRequests ().isEmpty ());
}

// Kept last: trusting the certificate holds for the rest of the process.
void LoopbackHttpServerTest::tls ()
{
	LoopbackHttpServer server { LoopbackHttpServer::Transport::Tls };
	QVERIFY (server.Start ());
	server.SetResponse ("/secret", "over tls");
	QCOMPARE (server.GetUrl ("/secret").scheme (), "https");

	{
		QNetworkAccessManager nam;
		const auto& untrusted = Fetch (nam, server.GetUrl ("/secret"));
		QCOMPARE (untrusted.Status_, 0);
	}

	LoopbackHttpServer::TrustTestCertificate ();
	QNetworkAccessManager nam;
	const auto& reply = Fetch (nam, server.GetUrl ("/secret"));
	QCOMPARE (reply.Status_, 200);
	QCOMPARE (reply.Body_, "over tls");

	auto url = server.GetUrl ("/secret");
	url.setHost ("localhost");
	QCOMPARE (Fetch (nam, url).Body_, "over tls");
	QCOMPARE (server.GetRequests ().size (), 2);
}

QTEST_GUILESS_MAIN (LoopbackHttpServerTest)

#include "loopbackhttpservertest.moc"
