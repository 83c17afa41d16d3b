/*
 * Exercises a local HTTP server that gives scripted answers and records what it receives. Ordinary
 * requests go through Fetch, which waits by running the event loop; requests whose exact bytes
 * matter, such as chunked or oddly quoted ones, are written by hand and sent with Exchange inside
 * RunAside. A test starts the server, scripts a target, sends, and then compares both the answer
 * and the entries of GetRequests.
 */
#include <QtTest>
#include <QNetworkAccessManager>
#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>
#include <tests/support/httpclient.h>
#include <tests/support/loopbackhttpserver.h>

using namespace Velnor::TestSupport;

namespace
{
	struct Reply
	{
		// Stays 0 when no HTTP response came at all, because the missing attribute converts to 0.
		// The tls test relies on this to recognise a failed handshake.
		int Status_ = 0;
		QByteArray Body_;
		QByteArray ContentType_;
	};

	Reply Fetch (QNetworkAccessManager& nam, const QUrl& url, const QByteArray& postBody = {})
	{
		QNetworkRequest request { url };
		request.setHeader (QNetworkRequest::ContentTypeHeader, "text/plain");
		request.setRawHeader ("X-Test", "yes");
		// The test is for null, not for empty: leaving the argument out gives a GET, while an
		// empty but non-null body would still be posted.
		const auto reply = postBody.isNull () ? nam.get (request) : nam.post (request, postBody);
		QSignalSpy finished { reply, &QNetworkReply::finished };
		finished.wait (20000);
		// Everything is copied out of the reply here, since it is deleted right after.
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
	void chunkedRequestBody_data ();
	void chunkedRequestBody ();
	void multipartComesBackByteForByte ();
	void multipartNamesAsSent ();
	void largeBodyGoesToAFile ();
	void delayedResponse ();
	void streamedResponse ();
	// QtTest runs slots in the order they are declared, so it is this position that makes tls run
	// last.
	void tls ();
};

void LoopbackHttpServerTest::listensOnLoopback ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	QVERIFY (server.GetPort () > 0);
	// The argument is split into path and query; a "?" taken as part of the path would show up
	// percent-encoded.
	QCOMPARE (server.GetUrl ("/a?b=1").toString (), QString { "http://127.0.0.1:%1/a?b=1" }.arg (server.GetPort ()));

	LoopbackHttpServer other;
	QVERIFY (other.Start ());
	// Each server gets a port of its own, so several can run side by side.
	QVERIFY (other.GetPort () != server.GetPort ());
}

// The full target with its query is looked up first, then the path alone, then the handler is
// asked. So "/page?exact=1" has its own answer, "/page?other=2" falls back to "/page", and
// "/dynamic" reaches the handler.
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
	// With neither a scripted response nor a handler the answer is 404.
	QCOMPARE (Fetch (nam, bare.GetUrl ("/none")).Status_, 404);

	// HEAD announces the length of the body it leaves out.
	const auto head = nam.head (QNetworkRequest { server.GetUrl ("/page") });
	QSignalSpy finished { head, &QNetworkReply::finished };
	QVERIFY (finished.wait (5000));
	QCOMPARE (head->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 200);
	// The 10 is the length of "plain page", although no body follows.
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
	// The response was scripted for the path alone, but the record keeps the target with its
	// query.
	QCOMPARE (request.Target_, QByteArray { "/submit?x=1" });
	QCOMPARE (request.Body_, QByteArray { "a=1&b=2" });
	// Header names are matched without regard to case: Fetch sends it as "X-Test".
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
	// Neither the request line nor the length is valid. The server has to answer 400 and leave no
	// record.
	socket.write ("NONSENSE\r\nContent-Length: -5\r\n\r\n");

	QByteArray answer;
	// The macro evaluates this several times. Appending on each round keeps the earlier bytes, so
	// headers that arrive in pieces are still recognised and a further evaluation does no harm.
	QTRY_VERIFY ((answer += socket.readAll ()).contains ("\r\n\r\n"));
	QVERIFY (answer.startsWith ("HTTP/1.1 400 "));
	QVERIFY (server.GetRequests ().isEmpty ());
}

void LoopbackHttpServerTest::chunkedRequestBody_data ()
{
	QTest::addColumn<QByteArray> ("body");
	QTest::addColumn<int> ("status");
	QTest::addColumn<QByteArray> ("decoded");

	// Each chunk is a hexadecimal size, the data and a line break; a chunk of size 0 ends the
	// body. Here 5 and 6 bytes join into the 11 of "hello world".
	QTest::newRow ("two chunks") << QByteArray { "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n" } << 200 << QByteArray { "hello world" };
	// "A" is 10 in hexadecimal. The extension after the semicolon and the trailer line after the
	// last chunk do not become part of the body.
	QTest::newRow ("extension and trailer") << QByteArray { "A;name=x\r\n0123456789\r\n0\r\nX-Sum: 1\r\n\r\n" } << 200 << QByteArray { "0123456789" };
	// 1F is 31 in hexadecimal.
	QTest::newRow ("upper-case size") << QByteArray { "1F\r\n" + QByteArray (31, 'z') + "\r\n0\r\n\r\n" } << 200 << QByteArray (31, 'z');
	QTest::newRow ("empty") << QByteArray { "0\r\n\r\n" } << 200 << QByteArray {};
	QTest::newRow ("not a size") << QByteArray { "zz\r\nhello\r\n0\r\n\r\n" } << 400 << QByteArray {};
	QTest::newRow ("negative size") << QByteArray { "-5\r\nhello\r\n0\r\n\r\n" } << 400 << QByteArray {};
	// Size 2 covers "he", so "ll" stands where the line break has to be.
	QTest::newRow ("data longer than its size") << QByteArray { "2\r\nhello\r\n0\r\n\r\n" } << 400 << QByteArray {};
	// Refused on the announced size alone: no data follows the size line, so a server that waited
	// for some would not answer.
	QTest::newRow ("above the limit") << QByteArray { "7FFFFFFFFFFF\r\n" } << 413 << QByteArray {};
}

void LoopbackHttpServerTest::chunkedRequestBody ()
{
	QFETCH (QByteArray, body);
	QFETCH (int, status);
	QFETCH (QByteArray, decoded);

	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	server.SetResponse ("/upload", "stored");

	// The length is ignored beside the chunked coding.
	const auto& answer = RunAside ([&]
			{
				// Were the length of 3 obeyed, the body would end inside the first chunk.
				return Exchange (server.GetPort (), "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n"
						"Transfer-Encoding: chunked\r\n\r\n" + body);
			});
	// The space after the status makes the match cover the whole number, and a failure prints the
	// full answer.
	QVERIFY2 (answer.startsWith ("HTTP/1.1 " + QByteArray::number (status) + ' '), answer.constData ());
	if (status != 200)
	{
		QVERIFY (server.GetRequests ().isEmpty ());
		return;
	}
	QCOMPARE (server.GetRequests ().size (), 1);
	QCOMPARE (server.GetRequests ().first ().Body_, decoded);
	// BodySize_ counts the decoded bytes, without the chunk sizes and line breaks.
	QCOMPARE (server.GetRequests ().first ().BodySize_, decoded.size ());
}

namespace
{
	// Builds 2066 bytes: two blocks of 4 * 256 with an 18-byte separator between them. The zero
	// bytes survive because they are appended one char at a time, not as a C string.
	QByteArray EveryByte ()
	{
		QByteArray bytes;
		for (int round = 0; round < 4; ++round)
			for (int i = 0; i < 256; ++i)
				bytes += static_cast<char> (i);
		// What a careless parser takes for the boundary or the end of the headers.
		return bytes + "\r\n--\r\n\r\n--boundary" + bytes;
	}

	LoopbackHttpServer::Response EchoPart (const LoopbackHttpServer::Request& request)
	{
		// Target_ holds just the path and query, so a dummy scheme and host are put before it to
		// let QUrl split the query off.
		const auto& wanted = QUrlQuery { QUrl::fromEncoded ("http://x" + request.Target_) }.queryItemValue ("part").toUtf8 ();
		// The first part with the wanted name wins and is returned with its own content type.
		for (const auto& part : request.Parts_)
			if (part.Name_ == wanted)
				return { 200, part.Body_, { { "Content-Type", part.GetHeader ("Content-Type") } } };
		return { 404, "no such part", {} };
	}
}

void LoopbackHttpServerTest::multipartComesBackByteForByte ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	server.SetHandler (EchoPart);

	const auto& binary = EveryByte ();
	// The same form is posted twice, and each round asks for another part, so both the binary and
	// the text part are checked on their way there and back.
	for (const auto& wanted : { "file", "note" })
	{
		const auto multi = new QHttpMultiPart { QHttpMultiPart::FormDataType };
		QHttpPart text;
		text.setHeader (QNetworkRequest::ContentDispositionHeader, "form-data; name=\"note\"");
		text.setBody ("a note");
		QHttpPart file;
		file.setHeader (QNetworkRequest::ContentTypeHeader, "application/octet-stream");
		file.setHeader (QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"every byte.bin\"");
		file.setBody (binary);
		multi->append (text);
		multi->append (file);

		QNetworkAccessManager nam;
		const auto reply = nam.post (QNetworkRequest { server.GetUrl (QString { "/echo?part=" } + wanted) }, multi);
		// The form must outlive the upload. As a child of the reply it is deleted together with
		// it.
		multi->setParent (reply);
		QSignalSpy finished { reply, &QNetworkReply::finished };
		QVERIFY (finished.wait (20000));
		QCOMPARE (reply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt (), 200);
		const auto& echoed = reply->readAll ();
		// Wrapped in a QByteArray so that the contents are compared, not the pointers.
		if (QByteArray { wanted } == "file")
		{
			QCOMPARE (echoed.size (), binary.size ());
			// A plain QVERIFY keeps the binary data out of the failure message; the size was
			// compared just before.
			QVERIFY (echoed == binary);
		}
		else
			QCOMPARE (echoed, QByteArray { "a note" });
		delete reply;
	}

	const auto& parts = server.GetRequests ().last ().Parts_;
	QCOMPARE (parts.size (), 2);
	QCOMPARE (parts.at (0).Name_, "note");
	// Null means that the part had no filename at all; multipartNamesAsSent covers the case of an
	// empty one.
	QVERIFY (parts.at (0).FileName_.isNull ());
	QCOMPARE (parts.at (1).FileName_, "every byte.bin");
	QCOMPARE (parts.at (1).GetHeader ("content-type"), "application/octet-stream");
}

void LoopbackHttpServerTest::multipartNamesAsSent ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	server.SetResponse ("/form", "ok");

	// The boundary and the first name both hold a semicolon inside quotes, so splitting a header
	// at each ";" would break them. Backslashes, "%22" and the UTF-8 bytes have to come out
	// unchanged, and the text before the first and after the last delimiter belongs to no part.
	const QByteArray body = "preamble\r\n"
			"--b;1\r\n"
			"Content-Disposition: form-data; name=\"gr\xc3\xbc\xc3\x9f; e\"; filename=\"C:\\dir\\na%22me.txt\"\r\n"
			"\r\n"
			"first\r\n"
			"--b;1\r\n"
			"Content-Disposition: form-data; name=plain; filename=\"\"\r\n"
			"\r\n"
			"\r\n"
			"--b;1--\r\n"
			"epilogue";
	const auto& answer = RunAside ([&]
			{
				return Exchange (server.GetPort (), "POST /form HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=\"b;1\"\r\n"
						"Content-Length: " + QByteArray::number (body.size ()) + "\r\n\r\n" + body);
			});
	QVERIFY (answer.startsWith ("HTTP/1.1 200 "));

	const auto& parts = server.GetRequests ().first ().Parts_;
	QCOMPARE (parts.size (), 2);
	QCOMPARE (parts.at (0).Name_, "gr\xc3\xbc\xc3\x9f; e");
	QCOMPARE (parts.at (0).FileName_, "C:\\dir\\na%22me.txt");
	QCOMPARE (parts.at (0).Body_, "first");
	QCOMPARE (parts.at (1).Name_, "plain");
	// A filename that was sent empty is empty but not null, which tells it from one that was not
	// sent.
	QVERIFY (!parts.at (1).FileName_.isNull ());
	QCOMPARE (parts.at (1).FileName_, "");
	QCOMPARE (parts.at (1).Body_, "");

	// A body cut before its closing delimiter gives no parts.
	QVERIFY (LoopbackHttpServer::ParseMultipart ("multipart/form-data; boundary=b", "--b\r\n\r\nhalf").isEmpty ());
	// This body is properly closed, but the content type is not multipart, so it is not split
	// either.
	QVERIFY (LoopbackHttpServer::ParseMultipart ("text/plain; boundary=b", "--b\r\n\r\nx\r\n--b--").isEmpty ());
}

void LoopbackHttpServerTest::largeBodyGoesToAFile ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	server.SetResponse ("/big", "stored");

	QByteArray big;
	big.reserve (LoopbackHttpServer::BodyInMemoryLimit + 1000);
	// Runs until the size is just over the limit. The text is made of running offsets,
	// "0,2,4,6,8,10,13,", so a block that is lost, repeated or moved changes the hash.
	while (big.size () <= LoopbackHttpServer::BodyInMemoryLimit)
		big += QByteArray::number (big.size ()) + ',';

	QNetworkAccessManager nam;
	QCOMPARE (Fetch (nam, server.GetUrl ("/big"), big).Body_, "stored");
	QCOMPARE (Fetch (nam, server.GetUrl ("/big"), "small").Body_, "stored");

	const auto& large = server.GetRequests ().at (0);
	// Above the limit the content is in the file alone: Body_ stays empty and BodySize_ still
	// gives the full length.
	QVERIFY (large.Body_.isEmpty ());
	QCOMPARE (large.BodySize_, big.size ());
	QFile file { large.BodyFile_ };
	QVERIFY (file.open (QIODevice::ReadOnly));
	QCOMPARE (file.size (), big.size ());
	QCOMPARE (QCryptographicHash::hash (file.readAll (), QCryptographicHash::Sha256),
			QCryptographicHash::hash (big, QCryptographicHash::Sha256));

	// The second request shows that the choice is made per request: a small body stays in memory
	// and names no file.
	const auto& small = server.GetRequests ().at (1);
	QCOMPARE (small.Body_, "small");
	QVERIFY (small.BodyFile_.isEmpty ());
}

void LoopbackHttpServerTest::delayedResponse ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	LoopbackHttpServer::Response slow { 200, "late", {} };
	slow.DelayMs_ = 1000;
	server.SetResponse ("/slow", slow);

	QNetworkAccessManager nam;
	const auto reply = nam.get (QNetworkRequest { server.GetUrl ("/slow") });
	// No event loop has run since the request was made, so the signal cannot have been missed.
	QSignalSpy received { &server, &LoopbackHttpServer::requestReceived };
	QVERIFY (received.wait (20000));
	// Recorded, but nothing sent yet.
	QVERIFY (!reply->isFinished ());
	// Must be checked within the 1000 ms of the delay; after that the answer may have arrived.
	QCOMPARE (reply->bytesAvailable (), 0);
	QTRY_VERIFY_WITH_TIMEOUT (reply->isFinished (), 20000);
	QCOMPARE (reply->readAll (), "late");
	delete reply;
}

void LoopbackHttpServerTest::streamedResponse ()
{
	LoopbackHttpServer server;
	QVERIFY (server.Start ());
	LoopbackHttpServer::Response stream { 200, "head,", { { "Content-Type", "text/plain" } } };
	// The response's own body goes out as the first chunk, and these follow one by one with the
	// pause between them.
	stream.Chunks_ = { "one,", "two,", "three" };
	stream.ChunkPauseMs_ = 20;
	server.SetResponse ("/stream", stream);

	// Read raw, because a normal client would hide the chunk framing. The sizes 5, 4, 4 and 5
	// match "head,", "one,", "two," and "three", and 0 closes the stream. No length is announced.
	const auto& raw = RunAside ([&] { return Exchange (server.GetPort (), "GET /stream HTTP/1.1\r\n\r\n"); });
	const auto& response = ParseResponse (raw);
	QCOMPARE (response.Header ("Transfer-Encoding"), "chunked");
	QCOMPARE (response.Header ("Content-Length"), "");
	QCOMPARE (response.Body_, "5\r\nhead,\r\n4\r\none,\r\n4\r\ntwo,\r\n5\r\nthree\r\n0\r\n\r\n");

	QNetworkAccessManager nam;
	const auto& reply = Fetch (nam, server.GetUrl ("/stream"));
	QCOMPARE (reply.Status_, 200);
	// The Qt client removes the framing and joins the four pieces.
	QCOMPARE (reply.Body_, "head,one,two,three");
}

// Kept last: trusting the certificate holds for the rest of the process.
void LoopbackHttpServerTest::tls ()
{
	LoopbackHttpServer server { LoopbackHttpServer::Transport::Tls };
	QVERIFY (server.Start ());
	server.SetResponse ("/secret", "over tls");
	QCOMPARE (server.GetUrl ("/secret").scheme (), "https");

	{
		// This manager lives only in this block, so nothing of its failed connection carries over
		// to the one used after the certificate is trusted.
		QNetworkAccessManager nam;
		const auto& untrusted = Fetch (nam, server.GetUrl ("/secret"));
		// The handshake fails, so there is no HTTP status to read.
		QCOMPARE (untrusted.Status_, 0);
	}

	LoopbackHttpServer::TrustTestCertificate ();
	QNetworkAccessManager nam;
	const auto& reply = Fetch (nam, server.GetUrl ("/secret"));
	QCOMPARE (reply.Status_, 200);
	QCOMPARE (reply.Body_, "over tls");

	auto url = server.GetUrl ("/secret");
	// The host name is checked against the certificate as well, so it has to cover "localhost"
	// besides 127.0.0.1.
	url.setHost ("localhost");
	QCOMPARE (Fetch (nam, url).Body_, "over tls");
	// Only the two requests made after trusting the certificate are recorded; the refused
	// connection left none.
	QCOMPARE (server.GetRequests ().size (), 2);
}

// Networking needs an event loop but no GUI, so a core application is enough.
QTEST_GUILESS_MAIN (LoopbackHttpServerTest)

#include "loopbackhttpservertest.moc"
