/*
 * Runs real servers on loopback ports and checks what clients receive, byte by byte where the
 * format matters. initTestCase fills the home directory and starts one server, which most tests
 * share through Get or Exchange; tests of limits, stopping or the backlog create servers of their
 * own. Listings wait for icons that only this thread's event loop can supply. Tests therefore
 * either keep events running during an exchange or hold them back on purpose to keep a worker
 * busy.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <QtTest>
#include <QDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <util/sys/mimedetector.h>
#include <util/sys/writesignals.h>
#include <tests/support/httpclient.h>
#include "server.h"

using namespace Velnor::Fennory;
using namespace Velnor::TestSupport;

namespace
{
	// The tabs and line breaks are part of the expected answer, because pages are compared whole.
	// The code and the reason each appear twice, and the third place takes a detail that may be
	// empty.
	const QString ErrorPage = "<html>\n\t\t\t\t<head><title>%1 %2</title></head>\n\t\t\t\t<body>\n"
			"\t\t\t\t\t<h1>%1 %2</h1>\n\t\t\t\t\t%3\n\t\t\t\t</body>\n\t\t\t</html>\n\t\t\t";
	const QString NotFoundPage = "<html>\n\t\t\t\t\t<head><title>%1</title></head>\n\t\t\t\t\t<body>\n"
			"\t\t\t\t\t\t%2\n\t\t\t\t\t</body>\n\t\t\t\t</html>\n\t\t\t\t";
	// The places are numbered against their order on the page: the first arg call fills the body
	// text and the second the title.
	const QString ForbiddenPage = "<html>\n\t\t\t\t\t<head><title>%2</title></head>\n\t\t\t\t\t<body>\n"
			"\t\t\t\t\t\t%1\n\t\t\t\t\t</body>\n\t\t\t\t</html>\n\t\t\t\t";

	// Byte i is (i * 7 + i / 251) % 256, so byte 1 is 7 and byte 251 is 222. The second term keeps
	// the data from repeating every 256 bytes: byte 0 is 0 but byte 256 is 1. A block sent twice
	// or from a shifted offset therefore shows up in a comparison.
	QByteArray Pattern (int size)
	{
		QByteArray result { size, Qt::Uninitialized };
		for (int i = 0; i < size; ++i)
			result [i] = static_cast<char> ((i * 7 + i / 251) % 256);
		return result;
	}

	// Creates missing parent directories and replaces an existing file. A failed QVERIFY returns
	// only from this helper, so the caller goes on with the failure recorded.
	void WriteFile (const QString& path, const QByteArray& data)
	{
		QDir {}.mkpath (QFileInfo { path }.absolutePath ());
		QFile file { path };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (data);
	}

	// Port and address go in network byte order. The kernel completes the connection as soon as
	// the socket listens, so this succeeds even before the server's workers accept anything.
	bool ConnectLoopback (int fd, quint16 port)
	{
		sockaddr_in addr {};
		addr.sin_family = AF_INET;
		addr.sin_port = htons (port);
		addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
		return !::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr));
	}

	// The bytes of a literal, NUL bytes inside included.
	template<int N>
	QByteArray Raw (const char (&text) [N])
	{
		// N counts the closing NUL of the literal, which is not part of the data. Building from
		// the pointer alone would stop at the first NUL inside.
		return QByteArray { text, N - 1 };
	}

	// Builds a full expected answer with the headers in the server's fixed order; extra headers
	// must each end in a line break. Content-Length counts UTF-8 bytes, not characters, and for
	// HEAD it still gives the size of the body that is left out.
	QByteArray Page (const QByteArray& line, const QByteArray& headers, const QString& body, bool withBody = true)
	{
		const auto& bytes = body.toUtf8 ();
		return line + "\r\nAccept-Ranges: bytes\r\n" + headers +
				"Content-Length: " + QByteArray::number (bytes.size ()) + "\r\nConnection: close\r\n\r\n" +
				(withBody ? bytes : QByteArray {});
	}
}

class ServerTest : public QObject
{
	Q_OBJECT

	QString Home_;
	// A directory apart from home, holding the file that a symbolic link inside home points to.
	QTemporaryDir Outside_;
	std::unique_ptr<Server> Server_;
	quint16 Port_ = 0;

	// Each line in headers must bring its own line break, since the blank line that ends the head
	// is added right after them. The request is captured by value, so the exchange works on its
	// own copy.
	QByteArray Get (const QByteArray& target, const QByteArray& headers = {}, const QByteArray& verb = "GET")
	{
		const auto& request = verb + " " + target + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n";
		return RunAside ([this, request] { return Exchange (Port_, request); });
	}

	QString Url (const QString& path) const
	{
		return Url (Port_, path);
	}

	static QString Url (quint16 port, const QString& path)
	{
		// The path is inserted last because it may hold percent codes: with /docs/it%27s.txt in
		// place earlier, a later arg call would take %27 for a place to fill.
		return QString { "http://127.0.0.1:%1%2" }.arg (port).arg (path);
	}
private slots:
	void initTestCase ()
	{
		// As the program does first thing in main.
		Velnor::Util::IgnoreFailedWriteSignals ();
		// The files below go into the home directory of the process and replace files of the same
		// name, so the run needs a home set aside for it. It also has to be fresh: creating the
		// fifo and the links fails if those names exist.
		Home_ = QDir::homePath ();

		WriteFile (Home_ + "/docs/report.txt", Pattern (1000));
		// These three names differ in case so that listing () can tell an ordering by character
		// code, B C a, from one that ignores case.
		WriteFile (Home_ + "/docs/B", "b");
		WriteFile (Home_ + "/docs/a", "a");
		WriteFile (Home_ + "/docs/C", "c");
		WriteFile (Home_ + "/docs/it's.txt", "apostrophe");
		WriteFile (Home_ + "/docs/x&y<z>.txt", "escaped");
		WriteFile (Home_ + "/docs/.hidden", "hidden");
		WriteFile (Home_ + "/docs/sub/deep/leaf.txt", "leaf");
		WriteFile (Home_ + "/docs/sub/other.bin", Pattern (70000));
		WriteFile (Home_ + "/docs/empty.txt", {});
		QDir {}.mkpath (Home_ + "/empty");
		WriteFile (Home_ + "/.ssh/id_rsa", "PRIVATE KEY");
		WriteFile (Home_ + "/.velnor/core/cookies.txt", "session=secret");
		WriteFile (Home_ + "/big.bin", Pattern (4 * 1024 * 1024));
		// Opening a fifo for reading normally blocks until someone writes, so a server that simply
		// opened it would hang.
		QVERIFY (!::mkfifo (QFile::encodeName (Home_ + "/fifo").constData (), 0600));

		WriteFile (Outside_.filePath ("outside.txt"), "outside");
		QVERIFY (QFile::link (Outside_.filePath ("outside.txt"), Home_ + "/linked.txt"));
		// Reading this device has no end, so it too must be told apart from a regular file before
		// it is served.
		QVERIFY (QFile::link ("/dev/zero", Home_ + "/zero"));

		Server_ = std::make_unique<Server> (Velnor::Util::AddrList_t { { "127.0.0.1", "0" } });
		Server_->Start ();
		QCOMPARE (Server_->GetPorts ().size (), 1);
		Port_ = Server_->GetPorts ().first ();
	}

	void cleanupTestCase ()
	{
		Server_.reset ();
	}

	void statusPages_data ()
	{
		QTest::addColumn<QByteArray> ("request");
		QTest::addColumn<QByteArray> ("expected");

		// With no bytes at all the server has only the client's half-close to tell it that the
		// head is over.
		QTest::newRow ("empty head") << QByteArray {}
				<< Page ("HTTP/1.1 400 Bad Request", {}, ErrorPage.arg (400).arg ("Bad Request").arg (QString {}));
		QTest::newRow ("verb only") << QByteArray { "GET\r\n\r\n" }
				<< Page ("HTTP/1.1 400 Bad Request", {}, ErrorPage.arg (400).arg ("Bad Request").arg (QString {}));
		// Both the header line and the verb are bad, and 400 wins over 405: the head has to parse
		// as a whole before the verb is looked at.
		QTest::newRow ("bad header, unknown verb") << QByteArray { "POST / HTTP/1.1\r\nNoColon\r\n\r\n" }
				<< Page ("HTTP/1.1 400 Bad Request", {}, ErrorPage.arg (400).arg ("Bad Request").arg (QString {}));
		QTest::newRow ("post") << QByteArray { "POST / HTTP/1.1\r\n\r\n" }
				<< Page ("HTTP/1.1 405 Method Not Allowed", {},
						ErrorPage.arg (405).arg ("Method Not Allowed").arg ("Method post not supported by this server."));
		// The verb is repeated in the page in lower case, so it must be escaped for HTML;
		// otherwise the client's markup would end up in the answer.
		QTest::newRow ("escaped verb") << QByteArray { "PUT<b> / HTTP/1.1\r\n\r\n" }
				<< Page ("HTTP/1.1 405 Method Not Allowed", {},
						ErrorPage.arg (405).arg ("Method Not Allowed").arg ("Method put&lt;b&gt; not supported by this server."));

		// The title is the last component of the refused target. The page names no path on the
		// disk, unlike the page for a missing file.
		const auto& forbidden = ForbiddenPage
				.arg ("Access forbidden. You could return to the <a href='/'>root</a> of this server.")
				.arg ("passwd");
		QTest::newRow ("forbidden") << QByteArray { "GET /../../etc/passwd HTTP/1.1\r\n\r\n" }
				<< Page ("HTTP/1.1 403 Forbidden", "Content-Type: text/html; charset=utf-8\r\n", forbidden);
		QTest::newRow ("forbidden head") << QByteArray { "HEAD /%2e%2e/etc/passwd HTTP/1.1\r\n\r\n" }
				<< Page ("HTTP/1.1 403 Forbidden", "Content-Type: text/html; charset=utf-8\r\n", forbidden, false);

		// The target a%3C&b decodes to a<&b. It is escaped in the title and again in the body,
		// which shows the full path under home.
		const auto& missing = Home_ + "/a<&b";
		const auto& notFound = NotFoundPage
				.arg ("a&lt;&amp;b")
				.arg ("<em>" + missing.toHtmlEscaped () + "</em> is not found on this server");
		QTest::newRow ("not found") << QByteArray { "GET /a%3C&b HTTP/1.1\r\n\r\n" }
				<< Page ("HTTP/1.1 404 Not found", "Content-Type: text/html; charset=utf-8\r\n", notFound);
		QTest::newRow ("not found head") << QByteArray { "HEAD /a%3C&b HTTP/1.1\r\n\r\n" }
				<< Page ("HTTP/1.1 404 Not found", "Content-Type: text/html; charset=utf-8\r\n", notFound, false);
	}

	void statusPages ()
	{
		QFETCH (QByteArray, request);
		QFETCH (QByteArray, expected);

		// Closing the sending side marks the end of the request, which the rows without a full
		// head need in order to be answered.
		ExchangeOptions options;
		options.ShutdownWrite_ = true;
		QCOMPARE (RunAside ([&] { return Exchange (Port_, request, options); }), expected);
	}

	void headLinesRead_data ()
	{
		QTest::addColumn<QByteArray> ("request");
		QTest::addColumn<QByteArray> ("expected");

		const auto& badRequest = Page ("HTTP/1.1 400 Bad Request", {},
				ErrorPage.arg (400).arg ("Bad Request").arg (QString {}));
		const auto& file = Pattern (1000);
		// Both ends are inclusive, so the length is last - first + 1: part (1, 2) carries 2 bytes.
		// The total after the slash is the size of the file, not of the part.
		const auto& part = [&] (int first, int last)
		{
			return "HTTP/1.1 206 Partial content\r\nAccept-Ranges: bytes\r\nContent-Type: application/octet-stream\r\n"
					"Content-Range: bytes " + QByteArray::number (first) + "-" + QByteArray::number (last) + "/1000\r\n"
					"Content-Length: " + QByteArray::number (last - first + 1) + "\r\nConnection: close\r\n\r\n" +
					file.mid (first, last - first + 1);
		};
		const QByteArray whole = "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nContent-Type: application/octet-stream\r\n"
				"Content-Length: 1000\r\nConnection: close\r\n\r\n" + file;

		// The coding was accepted before the bad line came, yet the error page goes out plain and
		// without Content-Encoding.
		QTest::newRow ("coding before a bad line") << QByteArray { "GET /docs/ HTTP/1.1\r\nAccept-Encoding: deflate\r\nNoColon\r\n\r\n" }
				<< badRequest;
		QTest::newRow ("range") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\nRange: bytes=1-2\r\n\r\n" } << part (1, 2);
		QTest::newRow ("later range wins") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\nRange: bytes=1-2\r\nRange: bytes=5-9\r\n\r\n" }
				<< part (5, 9);
		QTest::newRow ("name in lower case") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\nrange: bytes=1-2\r\n\r\n" } << whole;
		// The blank stays part of the name, so this is not the Range header and the whole file is
		// sent. A tab before the name, as in the row with tabs, is trimmed with the line and does
		// no harm.
		QTest::newRow ("space before colon") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\nRange : bytes=1-2\r\n\r\n" } << whole;
		// Carriage returns are dropped wherever they stand in a line, so the name reads as Range
		// here, and in the next row the value reads as bytes=10-12.
		QTest::newRow ("return inside name") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\nRan\rge: bytes=1-2\r\n\r\n" } << part (1, 2);
		QTest::newRow ("return inside value") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\nRange: bytes=1\r0-12\r\n\r\n" } << part (10, 12);
		// What follows the NUL is ignored: if it were read, 5-9 would be a second range and the
		// answer a multipart one.
		QTest::newRow ("nul ends the value") << Raw ("GET /docs/report.txt HTTP/1.1\r\nRange: bytes=1-2\0,5-9\r\n\r\n") << part (1, 2);
		QTest::newRow ("nul ends the name") << Raw ("GET /docs/report.txt HTTP/1.1\r\nRange\0x: bytes=1-2\r\n\r\n") << part (1, 2);
		QTest::newRow ("tabs around") << QByteArray { "\tGET /docs/report.txt HTTP/1.1\t\r\n\tRange:\tbytes=1-2\t\r\n\r\n" } << part (1, 2);
		QTest::newRow ("upper-case verb") << QByteArray { "GeT /docs/report.txt HTTP/1.1\r\n\r\n" } << whole;
	}

	void headLinesRead ()
	{
		QFETCH (QByteArray, request);
		QFETCH (QByteArray, expected);

		QCOMPARE (RunAside ([&] { return Exchange (Port_, request); }), expected);
	}

	void hiddenAndSpecialEntries_data ()
	{
		QTest::addColumn<QByteArray> ("target");

		// Every row must get the same status as a file that does not exist, though most of these
		// entries are really there.
		QTest::newRow ("ssh key") << QByteArray { "/.ssh/id_rsa" };
		QTest::newRow ("ssh dir") << QByteArray { "/.ssh/" };
		QTest::newRow ("encoded dot") << QByteArray { "/%2essh/id_rsa" };
		QTest::newRow ("cookies") << QByteArray { "/.velnor/core/cookies.txt" };
		QTest::newRow ("via dot-dot") << QByteArray { "/docs/../.velnor/core/cookies.txt" };
		QTest::newRow ("hidden file") << QByteArray { "/docs/.hidden" };
		QTest::newRow ("nul") << QByteArray { "/docs/a%00.txt" };
		QTest::newRow ("fifo") << QByteArray { "/fifo" };
		QTest::newRow ("device link") << QByteArray { "/zero" };
	}

	void hiddenAndSpecialEntries ()
	{
		QFETCH (QByteArray, target);

		// The time matters for the fifo and the device, where opening or reading could go on
		// without end.
		QElapsedTimer timer;
		timer.start ();
		const auto& response = ParseResponse (Get (target));
		QCOMPARE (response.StatusLine_, QByteArray { "HTTP/1.1 404 Not found" });
		QVERIFY (!response.Body_.contains ("PRIVATE") && !response.Body_.contains ("secret"));
		QVERIFY (timer.elapsed () < 5000);
	}

	// A link inside home is followed even when its target lies elsewhere, as long as that target
	// is a regular file. Confinement applies to the requested path; /zero is also a link and fails
	// only for what it points to.
	void symlinkServed ()
	{
		const auto& response = ParseResponse (Get ("/linked.txt"));
		QCOMPARE (response.StatusLine_, QByteArray { "HTTP/1.1 200 OK" });
		QCOMPARE (response.Body_, QByteArray { "outside" });
	}

	void listing ()
	{
		// A directory without its final slash is redirected first, because the links in a listing
		// are relative: from /docs the link B would lead to /B, from /docs/ it leads to /docs/B.
		const auto& redirect = ParseResponse (Get ("/docs"));
		QCOMPARE (redirect.StatusLine_, QByteArray { "HTTP/1.1 301 Moved Permanently" });
		QCOMPARE (redirect.Header ("Location"), QByteArray { "/docs/" });
		QVERIFY (redirect.Header ("Content-Type").isEmpty ());
		QVERIFY (redirect.Body_.contains ("<title>docs</title>"));

		const auto& page = ParseResponse (Get ("/docs/"));
		QCOMPARE (page.StatusLine_, QByteArray { "HTTP/1.1 200 OK" });
		QCOMPARE (page.Header ("Content-Type"), QByteArray { "text/html; charset=utf-8" });
		QCOMPARE (page.Header ("Content-Length").toInt (), page.Body_.size ());

		const auto& body = page.Body_;
		QVERIFY (body.contains ("<title></title>"));
		QVERIFY (body.contains ("<h1>Listing of /docs/</h1>"));
		QCOMPARE (body.count ("background-image"), 1);
		QVERIFY (!body.contains (".hidden"));
		// The links stand in single quotes, so an apostrophe in a name has to be encoded or it
		// would end the attribute. The visible text needs HTML escaping instead, as the next check
		// shows.
		QVERIFY (body.contains ("href='it%27s.txt'"));
		QVERIFY (body.contains (">x&amp;y&lt;z&gt;.txt<"));
		QVERIFY (body.contains ("href='sub'"));

		const auto up = body.indexOf ("href='..'");
		const auto sub = body.indexOf ("href='sub'");
		const auto b = body.indexOf ("href='B'");
		const auto c = body.indexOf ("href='C'");
		const auto a = body.indexOf ("href='a'");
		// The way up comes first, then directories, then files by character code, where capitals
		// precede small letters.
		QVERIFY (up >= 0 && up < sub && sub < b && b < c && c < a);

		const auto& home = ParseResponse (Get ("/")).Body_;
		QVERIFY (home.contains ("href='docs'"));
		QVERIFY (home.contains ("href='..'"));
		QVERIFY (!home.contains ("ssh") && !home.contains (".velnor"));

		// HEAD builds the same page to learn its length and then leaves the body out.
		const auto& head = ParseResponse (Get ("/docs/", {}, "HEAD"));
		QCOMPARE (head.Header ("Content-Length").toInt (), body.size ());
		QVERIFY (head.Body_.isEmpty ());

		// The first language the client lists decides, here de-DE, although English follows it.
		const auto& german = ParseResponse (Get ("/docs/", "Accept-Language: de-DE,en;q=0.5\r\n")).Body_;
		QVERIFY (german.contains ("<h1>Inhalt von /docs/</h1>"));
		QVERIFY (german.contains (QString::fromUtf8 ("Größe").toUtf8 ()));

		const auto& empty = ParseResponse (Get ("/empty/")).Body_;
		QCOMPARE (empty.count ("<tr>"), 2);
	}

	void compression ()
	{
		const auto& plain = ParseResponse (Get ("/docs/")).Body_;

		// Header names are matched exactly, so the lower-case spelling does not turn compression
		// on.
		const auto& lower = ParseResponse (Get ("/docs/", "accept-encoding: deflate\r\n"));
		QVERIFY (lower.Header ("Content-Encoding").isEmpty ());

		const auto& packed = ParseResponse (Get ("/docs/", "Accept-Encoding: gzip, DEFLATE\r\n"));
		QCOMPARE (packed.Header ("Content-Encoding"), QByteArray { "deflate" });
		QCOMPARE (packed.Header ("Content-Length").toInt (), packed.Body_.size ());
		// qUncompress expects the unpacked size as four bytes, highest first, before the zlib
		// data. The server sends only the zlib data, so the prefix is put together here from the
		// size of the plain page: 300 would give 0, 0, 1, 44.
		const auto n = plain.size ();
		QByteArray prefix;
		prefix.append (static_cast<char> ((n >> 24) & 0xff)).append (static_cast<char> ((n >> 16) & 0xff))
				.append (static_cast<char> ((n >> 8) & 0xff)).append (static_cast<char> (n & 0xff));
		QCOMPARE (qUncompress (prefix + packed.Body_), plain);

		// Compression applies to listings only; a file goes out as it is, even to a client that
		// accepts deflate.
		const auto& file = ParseResponse (Get ("/docs/report.txt", "Accept-Encoding: deflate\r\n"));
		QVERIFY (file.Header ("Content-Encoding").isEmpty ());
		QCOMPARE (file.Body_, Pattern (1000));
	}

	void ranges_data ()
	{
		QTest::addColumn<QByteArray> ("range");
		QTest::addColumn<QByteArray> ("status");
		QTest::addColumn<QByteArray> ("contentRange");
		QTest::addColumn<QByteArray> ("body");

		const auto& data = Pattern (1000);
		QTest::newRow ("none") << QByteArray {} << QByteArray { "HTTP/1.1 200 OK" } << QByteArray {} << data;
		QTest::newRow ("first hundred") << QByteArray { "bytes=0-99" } << QByteArray { "HTTP/1.1 206 Partial content" }
				<< QByteArray { "bytes 0-99/1000" } << data.left (100);
		QTest::newRow ("open from zero") << QByteArray { "bytes=0-" } << QByteArray { "HTTP/1.1 200 OK" } << QByteArray {} << data;
		QTest::newRow ("suffix") << QByteArray { "bytes=-100" } << QByteArray { "HTTP/1.1 206 Partial content" }
				<< QByteArray { "bytes 900-999/1000" } << data.mid (900);
		QTest::newRow ("long suffix") << QByteArray { "bytes=-5000" } << QByteArray { "HTTP/1.1 200 OK" } << QByteArray {} << data;
		QTest::newRow ("end beyond") << QByteArray { "bytes=900-2000" } << QByteArray { "HTTP/1.1 206 Partial content" }
				<< QByteArray { "bytes 900-999/1000" } << data.mid (900);
		// The first range is reversed, the second starts at the size and the third holds letters.
		// With none usable the whole file is sent with 200 and no error.
		QTest::newRow ("ignored") << QByteArray { "bytes=500-400,1000-,x-y" } << QByteArray { "HTTP/1.1 200 OK" }
				<< QByteArray {} << data;
		// The two equal ranges merge before the form of the answer is chosen, so this is a plain
		// 206 and not a multipart one.
		QTest::newRow ("repeated") << QByteArray { "bytes=0-0,0-0" } << QByteArray { "HTTP/1.1 206 Partial content" }
				<< QByteArray { "bytes 0-0/1000" } << data.left (1);
	}

	void ranges ()
	{
		QFETCH (QByteArray, range);
		QFETCH (QByteArray, status);
		QFETCH (QByteArray, contentRange);
		QFETCH (QByteArray, body);

		// The row without a range sends no Range header at all, not an empty one.
		const auto& response = ParseResponse (Get ("/docs/report.txt", range.isEmpty () ? QByteArray {} : "Range: " + range + "\r\n"));
		QCOMPARE (response.StatusLine_, status);
		QCOMPARE (response.Header ("Content-Range"), contentRange);
		QCOMPARE (response.Header ("Content-Length").toInt (), body.size ());
		QCOMPARE (response.Body_, body);
	}

	void multipartRanges ()
	{
		const auto& data = Pattern (1000);
		// The ranges are asked for in descending order but come back sorted, 0-4 before 10-19.
		const auto& response = ParseResponse (Get ("/docs/report.txt", "Range: bytes=10-19,0-4\r\n"));
		QCOMPARE (response.StatusLine_, QByteArray { "HTTP/1.1 206 Partial content" });
		const auto& type = response.Header ("Content-Type");
		QVERIFY (type.startsWith ("multipart/byteranges; boundary="));
		QCOMPARE (response.Header ("Content-Length").toInt (), response.Body_.size ());

		// The boundary is read from the answer itself, so the expected body below can be built in
		// full without knowing how the server chooses it.
		const auto& boundary = type.mid (type.indexOf ('=') + 1);
		const auto& parts = response.Body_.split ('-');
		Q_UNUSED (parts)
		const QByteArray expected = "\r\n--" + boundary + "\r\nContent-Type: application/octet-stream\r\n"
				"Content-Range: bytes 0-4/1000\r\n\r\n" + data.left (5) +
				"\r\n--" + boundary + "\r\nContent-Type: application/octet-stream\r\n"
				"Content-Range: bytes 10-19/1000\r\n\r\n" + data.mid (10, 10) +
				"\r\n--" + boundary + "--\r\n";
		QCOMPARE (response.Body_, expected);
	}

	void emptyAndHeadFile ()
	{
		const auto& empty = ParseResponse (Get ("/docs/empty.txt"));
		QCOMPARE (empty.StatusLine_, QByteArray { "HTTP/1.1 200 OK" });
		QCOMPARE (empty.Header ("Content-Length"), QByteArray { "0" });
		QVERIFY (empty.Body_.isEmpty ());

		const auto& head = ParseResponse (Get ("/docs/report.txt", {}, "HEAD"));
		QCOMPARE (head.Header ("Content-Length"), QByteArray { "1000" });
		QCOMPARE (head.Header ("Content-Type"), QByteArray { "application/octet-stream" });
		QVERIFY (head.Body_.isEmpty ());
	}

	void headLimits ()
	{
		// The limit on a head is 2048 bytes with its closing blank line. The opening text takes 23
		// and the end 4, so 2021 letters fill it exactly; one more makes 2049 and is answered with
		// 400.
		QByteArray exact = "GET / HTTP/1.1\r\nX-Pad: ";
		exact += QByteArray (2048 - exact.size () - 4, 'p') + "\r\n\r\n";
		QCOMPARE (exact.size (), 2048);
		QCOMPARE (ParseResponse (RunAside ([&] { return Exchange (Port_, exact); })).StatusLine_,
				QByteArray { "HTTP/1.1 200 OK" });

		QByteArray over = "GET / HTTP/1.1\r\nX-Pad: ";
		over += QByteArray (2049 - over.size () - 4, 'p') + "\r\n\r\n";
		QCOMPARE (ParseResponse (RunAside ([&] { return Exchange (Port_, over); })).StatusLine_,
				QByteArray { "HTTP/1.1 400 Bad Request" });

		// Two requests arrive together, but the connection ends after one answer, so the second is
		// dropped and the body is that of B alone.
		const auto& pipelined = RunAside ([&]
				{
					return Exchange (Port_, "GET /docs/B HTTP/1.1\r\n\r\nGET /docs/C HTTP/1.1\r\n\r\n");
				});
		QCOMPARE (pipelined.count ("HTTP/1.1"), 1);
		QVERIFY (pipelined.endsWith ("\r\n\r\nb"));
	}

	void partialWrites ()
	{
		// A small receive buffer and pauses between reads let the server's socket fill up, so it
		// has to stop in the middle of the file and later go on from the right offset. The pattern
		// would reveal bytes lost or sent twice.
		ExchangeOptions slow;
		slow.ReceiveBuffer_ = 4096;
		slow.ReadSize_ = 32 * 1024;
		slow.ReadPause_ = 1;
		const auto& response = ParseResponse (RunAside ([&]
				{
					return Exchange (Port_, "GET /big.bin HTTP/1.1\r\n\r\n", slow);
				}));
		QCOMPARE (response.Header ("Content-Length").toInt (), 4 * 1024 * 1024);
		QVERIFY (response.Body_ == Pattern (4 * 1024 * 1024));
	}

	// A client that half-closes, then resets while a file is being sent: the transfer ends
	// (sendfile fails with EPIPE) and the server goes on.
	void resetDuringFile ()
	{
		// A write to a broken connection raises SIGPIPE, which ends a process by default, and
		// sendfile takes no flag against it. This is why initTestCase turns such signals off
		// before any server starts.
		ExchangeOptions rude;
		rude.ShutdownWrite_ = true;
		rude.ReceiveBuffer_ = 4096;
		rude.ResetAfter_ = 64 * 1024;
		for (int i = 0; i < 3; ++i)
		{
			const auto& partial = RunAside ([&] { return Exchange (Port_, "GET /big.bin HTTP/1.1\r\n\r\n", rude); });
			QVERIFY (partial.startsWith ("HTTP/1.1 200 OK"));
			// Less than the file's 4 MiB shows that the reset really cut the transfer short; the
			// request after the loop then shows that the same server still answers.
			QVERIFY (partial.size () < 4 * 1024 * 1024);
		}
		QCOMPARE (ParseResponse (Get ("/docs/report.txt")).Body_, Pattern (1000));
	}

	void parallelClients ()
	{
		std::vector<std::future<QByteArray>> clients;
		for (int i = 0; i < 16; ++i)
			clients.push_back (std::async (std::launch::async,
					[this] { return Exchange (Port_, "GET /docs/report.txt HTTP/1.1\r\n\r\n"); }));
		for (auto& client : clients)
		{
			// Waits in slices of 2 ms and serves events in between; calling get right away would
			// block this thread's event loop until the client is done.
			while (client.wait_for (std::chrono::milliseconds { 2 }) != std::future_status::ready)
				QCoreApplication::processEvents ();
			QCOMPARE (ParseResponse (client.get ()).Body_, Pattern (1000));
		}
	}

	void curl ()
	{
		QByteArray out;
		QCOMPARE (RunProgram ("curl", { "-sS", "--compressed", Url ("/docs/") }, &out), 0);
		QVERIFY (out.contains ("Listing of /docs/"));

		// Both ends of the range count, so 100-199 is 100 bytes starting at offset 100.
		QCOMPARE (RunProgram ("curl", { "-sS", "-r", "100-199", Url ("/docs/report.txt") }, &out), 0);
		QCOMPARE (out, Pattern (1000).mid (100, 100));

		QCOMPARE (RunProgram ("curl", { "-sS", "-D", "-", "-o", "/dev/null", Url ("/docs/it%27s.txt") }, &out), 0);
		QVERIFY (out.startsWith ("HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n"));

		// Resuming at 500 makes curl ask for an open range from there, so only the second half
		// arrives.
		QCOMPARE (RunProgram ("curl", { "-sS", "-C", "500", Url ("/docs/report.txt") }, &out), 0);
		QCOMPARE (out, Pattern (1000).mid (500));
	}

	void wgetMirror ()
	{
		QTemporaryDir target;
		// The listing links to its parent, and -np keeps wget from following it out of /docs/.
		// With -nH no directory is named after the host, so the files land directly under docs in
		// the target.
		QCOMPARE (RunProgram ("wget", { "-q", "-m", "-np", "-nH", "-e", "robots=off", Url ("/docs/") },
				nullptr, target.path ()), 0);

		for (const auto& name : { "docs/report.txt", "docs/B", "docs/sub/deep/leaf.txt", "docs/sub/other.bin", "docs/it's.txt" })
		{
			QFile mirrored { target.filePath (name) };
			QVERIFY2 (mirrored.open (QIODevice::ReadOnly), name);
			QFile original { Home_ + "/" + name };
			QVERIFY (original.open (QIODevice::ReadOnly));
			QCOMPARE (mirrored.readAll (), original.readAll ());
		}
		// wget finds files only through links, so a name left out of the listing is not fetched.
		QVERIFY (!QFile::exists (target.filePath ("docs/.hidden")));
	}

	void pythonClient ()
	{
		// A failed assert makes Python exit with an error, which RunProgram reports as a value
		// other than 0. The range from 990 to the end of 1000 bytes is 10 bytes long.
		const auto& script = QString { R"(
import http.client, sys
c = http.client.HTTPConnection('127.0.0.1', %1, timeout=20)
c.request('GET', '/docs/report.txt', headers={'Range': 'bytes=990-'})
r = c.getresponse()
body = r.read()
assert r.status == 206, r.status
assert r.getheader('Content-Range') == 'bytes 990-999/1000', r.getheader('Content-Range')
assert len(body) == 10
c = http.client.HTTPConnection('127.0.0.1', %1, timeout=20)
c.request('HEAD', '/docs')
r = c.getresponse()
assert r.status == 301 and r.getheader('Location') == '/docs/'
assert r.read() == b''
c = http.client.HTTPConnection('127.0.0.1', %1, timeout=20)
c.request('GET', '/.ssh/id_rsa')
r = c.getresponse()
assert r.status == 404 and b'PRIVATE' not in r.read()
print('ok')
)" }.arg (Port_);
		QByteArray out;
		QCOMPARE (RunProgram ("python3", { "-c", script }, &out), 0);
		QCOMPARE (out.trimmed (), QByteArray { "ok" });
	}

	void largeFile ()
	{
		// At 2148532224 bytes the size no longer fits a signed 32-bit number, and it exceeds what
		// Linux moves in one sendfile call, so sending it all takes more than one.
		const qint64 size = 2LL * 1024 * 1024 * 1024 + 1024 * 1024;
		const auto& path = Home_ + "/sparse.bin";
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			// Resizing leaves a hole that most file systems store without using space. Only the
			// last ten bytes are written, so the range request below can recognise the end of the
			// file.
			QVERIFY (file.resize (size));
			QVERIFY (file.seek (size - 10));
			file.write ("0123456789");
		}

		QByteArray out;
		QCOMPARE (RunProgram ("curl", { "-sS", "-r", QString::number (size - 10) + "-", Url ("/sparse.bin") }, &out), 0);
		QCOMPARE (out, QByteArray { "0123456789" });

		const auto& head = ParseResponse (Get ("/sparse.bin", {}, "HEAD"));
		QCOMPARE (head.Header ("Content-Length").toLongLong (), size);

		QCOMPARE (RunProgram ("curl", { "-sS", "-o", "/dev/null", "-w", "%{size_download}", Url ("/sparse.bin") }, &out), 0);
		QCOMPARE (out.toLongLong (), size);
		QFile::remove (path);
	}

	// One row for each kind of answer, since each could build its headers in its own way: files,
	// ranges, listings, the redirect and the error pages.
	void connectionClose_data ()
	{
		QTest::addColumn<QByteArray> ("request");

		QTest::newRow ("file") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\n\r\n" };
		QTest::newRow ("file head") << QByteArray { "HEAD /docs/report.txt HTTP/1.1\r\n\r\n" };
		QTest::newRow ("range") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\nRange: bytes=1-2\r\n\r\n" };
		QTest::newRow ("ranges") << QByteArray { "GET /docs/report.txt HTTP/1.1\r\nRange: bytes=1-2,5-9\r\n\r\n" };
		QTest::newRow ("empty file") << QByteArray { "GET /docs/empty.txt HTTP/1.1\r\n\r\n" };
		QTest::newRow ("listing") << QByteArray { "GET /docs/ HTTP/1.1\r\n\r\n" };
		QTest::newRow ("compressed listing") << QByteArray { "GET /docs/ HTTP/1.1\r\nAccept-Encoding: deflate\r\n\r\n" };
		QTest::newRow ("redirect") << QByteArray { "GET /docs HTTP/1.1\r\n\r\n" };
		QTest::newRow ("not found") << QByteArray { "GET /nothing HTTP/1.1\r\n\r\n" };
		QTest::newRow ("forbidden") << QByteArray { "GET /../x HTTP/1.1\r\n\r\n" };
		QTest::newRow ("bad request") << QByteArray { "GET\r\n\r\n" };
		QTest::newRow ("method") << QByteArray { "PUT / HTTP/1.1\r\n\r\n" };
	}

	// The server closes after every answer and says so, once, as the last header.
	void connectionClose ()
	{
		QFETCH (QByteArray, request);
		const auto& response = ParseResponse (RunAside ([&] { return Exchange (Port_, request); }));
		QVERIFY (!response.StatusLine_.isEmpty ());
		QCOMPARE (response.Headers_.last ().first, QByteArray { "Connection" });
		QCOMPARE (response.Headers_.last ().second, QByteArray { "close" });
		QCOMPARE (response.HeaderBlock_.count ("Connection:"), 1);
	}

	// A keep-alive client reconnects for its next request instead of sending it into the
	// closed connection.
	void keepAliveClient ()
	{
		// One connection object sends all five requests. http.client opens a new connection by
		// itself once an answer has announced the close; without that header it would write the
		// next request into a dead socket.
		const auto& script = QString { R"(
import http.client
c = http.client.HTTPConnection('127.0.0.1', %1, timeout=20)
for target in ['/docs/B', '/docs/report.txt', '/docs/', '/docs/C', '/nothing']:
    c.request('GET', target)
    r = c.getresponse()
    body = r.read()
    assert r.status in (200, 404), (target, r.status)
    assert r.getheader('Connection') == 'close', target
print('ok')
)" }.arg (Port_);
		QByteArray out;
		QCOMPARE (RunProgram ("python3", { "-c", script }, &out), 0);
		QCOMPARE (out.trimmed (), QByteArray { "ok" });

		// curl reuses nothing either.
		QCOMPARE (RunProgram ("curl", { "-sS", Url ("/docs/B"), Url ("/docs/C"), Url ("/docs/B") }, &out), 0);
		QCOMPARE (out, QByteArray { "bcb" });
	}

	// A client that asks for a large file and never reads it is let go after the stall time;
	// one that reads slowly is served to the end.
	void stalledTransfer ()
	{
		ServerLimits limits;
		limits.StallTimeout_ = std::chrono::milliseconds { 1000 };
		Server server { { { "127.0.0.1", "0" } }, limits };
		server.Start ();
		const auto port = server.GetPorts ().first ();

		// Larger than all the socket buffers between the two ends can hold.
		const qint64 size = 512LL * 1024 * 1024;
		const auto& path = Home_ + "/stall.bin";
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			QVERIFY (file.resize (size));
		}

		const int client = ::socket (AF_INET, SOCK_STREAM, 0);
		// The receive buffer has to be set before connecting, because the TCP window is negotiated
		// then. A small one makes the server run out of room sooner.
		const int small = 4096;
		::setsockopt (client, SOL_SOCKET, SO_RCVBUF, &small, sizeof (small));
		QVERIFY (ConnectLoopback (client, port));
		const QByteArray request = "GET /stall.bin HTTP/1.1\r\n\r\n";
		QCOMPARE (::send (client, request.constData (), request.size (), MSG_NOSIGNAL), static_cast<ssize_t> (request.size ()));
		// First waits until the client has been accepted. Without this step the count would
		// already be 0 and the next check would pass before anything had happened.
		QTRY_COMPARE (server.GetOpenConnections (), 1);
		QTRY_COMPARE_WITH_TIMEOUT (server.GetOpenConnections (), 0, 30000);

		// What reaches the client is a short answer and the end of the stream (or a reset).
		qint64 received = 0;
		char buf [65536];
		// Ends on 0 for a closed stream as well as on an error such as a reset; both are fine,
		// since only the amount counts.
		for (ssize_t n; (n = ::recv (client, buf, sizeof (buf), 0)) > 0; )
			received += n;
		::close (client);
		QFile::remove (path);
		QVERIFY (received < size);

		ExchangeOptions slow;
		slow.ReceiveBuffer_ = 4096;
		slow.ReadSize_ = 64 * 1024;
		slow.ReadPause_ = 1;
		// The second server gets a longer stall time, and its client keeps reading in small steps
		// with pauses between them, so the whole file has to arrive.
		limits.StallTimeout_ = std::chrono::milliseconds { 5000 };
		Server patient { { { "127.0.0.1", "0" } }, limits };
		patient.Start ();
		const auto patientPort = patient.GetPorts ().first ();
		const auto& response = ParseResponse (RunAside ([&]
				{
					return Exchange (patientPort, "GET /big.bin HTTP/1.1\r\n\r\n", slow);
				}));
		QVERIFY (response.Body_ == Pattern (4 * 1024 * 1024));
	}

	void readTimeout ()
	{
		ServerLimits limits;
		limits.ReadTimeout_ = std::chrono::milliseconds { 300 };
		Server server { { { "127.0.0.1", "0" } }, limits };
		server.Start ();
		const auto port = server.GetPorts ().first ();

		QElapsedTimer timer;
		timer.start ();
		// The head lacks its blank line, so the server closes at its 300 ms limit and sends
		// nothing. The client would give up only after 5 s; the upper bound of 4 s therefore
		// proves that the server ended it, and 250 ms leaves some slack for timers.
		ExchangeOptions silent;
		silent.TimeoutMs_ = 5000;
		QCOMPARE (RunAside ([&] { return Exchange (port, "GET / HTTP/1.1\r\n", silent); }), QByteArray {});
		QVERIFY (timer.elapsed () >= 250 && timer.elapsed () < 4000);

		// The same unfinished head followed by a half-close is answered with 400: the client has
		// said that no more will come, so there is no reason to wait for the timeout.
		ExchangeOptions closing;
		closing.ShutdownWrite_ = true;
		QCOMPARE (ParseResponse (RunAside ([&] { return Exchange (port, "GET / HTTP/1.1\r\n", closing); })).StatusLine_,
				QByteArray { "HTTP/1.1 400 Bad Request" });
		QTRY_COMPARE (server.GetOpenConnections (), 0);
	}

	// At the cap, the client that has waited longest makes room for a new one; a new client is
	// refused only when every open connection is at work.
	void connectionCap ()
	{
		ServerLimits limits;
		limits.MaxConnections_ = 2;
		auto server = std::make_unique<Server> (Velnor::Util::AddrList_t { { "127.0.0.1", "0" } }, limits);
		server->Start ();
		const auto port = server->GetPorts ().first ();

		ExchangeOptions silent;
		silent.TimeoutMs_ = 60000;
		auto first = std::async (std::launch::async, [&] { return Exchange (port, "GET / HTTP/1.1\r\n", silent); });
		// Waiting for the count before starting the second client fixes which one is older, and
		// the rest of the test depends on that.
		QTRY_COMPARE (server->GetOpenConnections (), 1);
		auto second = std::async (std::launch::async, [&] { return Exchange (port, "GET / HTTP/1.1\r\n", silent); });
		QTRY_COMPARE (server->GetOpenConnections (), 2);

		QCOMPARE (ParseResponse (RunAside ([&] { return Exchange (port, "GET /docs/B HTTP/1.1\r\n\r\n"); })).Body_,
				QByteArray { "b" });
		// The first one waited longest.
		QVERIFY (IsClosed (RunAside ([&] { return first.get (); })));
		// With a cap of 2 the new client pushes out the first, gets its answer and leaves, so only
		// the second remains. A wait of zero then just looks whether it is still unfinished.
		QTRY_COMPARE (server->GetOpenConnections (), 1);
		QVERIFY (second.wait_for (std::chrono::seconds { 0 }) != std::future_status::ready);
		server.reset ();
		QVERIFY (IsClosed (second.get ()));

		// This thread serves no events, so the listing works on, waiting for its icon, and is
		// never closed for a new client.
		limits.MaxConnections_ = 1;
		// A new server with room for a single connection, which the listing is about to take.
		server = std::make_unique<Server> (Velnor::Util::AddrList_t { { "127.0.0.1", "0" } }, limits);
		server->Start ();
		const auto busyPort = server->GetPorts ().first ();
		auto listing = std::async (std::launch::async, [&] { return Exchange (busyPort, "GET /docs/ HTTP/1.1\r\n\r\n"); });
		QDeadlineTimer deadline { 60000 };
		// Polls with a plain sleep because QTRY_COMPARE would serve events, and the listing would
		// then get its icon and finish before the cap is tested.
		while (server->GetOpenConnections () != 1 && !deadline.hasExpired ())
			QThread::msleep (5);
		QCOMPARE (server->GetOpenConnections (), 1);
		ExchangeOptions quick;
		quick.TimeoutMs_ = 30000;
		auto refused = std::async (std::launch::async, [&] { return Exchange (busyPort, "GET /docs/B HTTP/1.1\r\n\r\n", quick); });
		// Blocks this thread directly for the same reason. RunAside in the next line lets events
		// run again, so the listing can complete.
		QVERIFY (IsClosed (refused.get ()));
		QVERIFY (ParseResponse (RunAside ([&] { return listing.get (); })).Body_.contains ("Listing of /docs/"));
	}

	// 600 clients that never read keep nobody out at the cap: each new one closes the one that
	// has waited longest, and a normal request gets its answer at once.
	void silentClientsKeepNobodyOut ()
	{
		// Each silent client has a descriptor here and one in the server.
		constexpr int Writers = 16;
		constexpr int Silent = 600;
		rlimit saved {};
		QVERIFY (!::getrlimit (RLIMIT_NOFILE, &saved));
		// Two descriptors for each silent client make 1200; twice that leaves room for the files
		// being sent, the servers' own sockets and the rest of the process.
		const rlim_t needed = 4 * Silent;
		if (saved.rlim_cur < needed)
		{
			// The hard limit is raised only when it is below the need, which takes privileges;
			// otherwise it is kept and just the soft limit moves.
			rlimit raised { needed, std::max (needed, saved.rlim_max) };
			QVERIFY2 (!::setrlimit (RLIMIT_NOFILE, &raised), "cannot raise the descriptor limit");
		}
		// A guard, since each QVERIFY below can leave the function early. Guards run in reverse
		// order, so the clients are closed and the server is gone before the limit drops again.
		const auto restoreLimit = qScopeGuard ([saved] { ::setrlimit (RLIMIT_NOFILE, &saved); });

		// Nobody times out while the test runs, so that only the cap decides.
		ServerLimits limits;
		limits.ReadTimeout_ = std::chrono::minutes { 10 };
		limits.StallTimeout_ = std::chrono::minutes { 10 };
		// The numbers of this test rest on the default cap: 600 clients exceed 512 by 88, so that
		// many of them have to be closed along the way.
		QCOMPARE (limits.MaxConnections_, 512);
		Server server { { { "127.0.0.1", "0" } }, limits };
		server.Start ();
		const auto port = server.GetPorts ().first ();

		// Larger than all the socket buffers between the two ends can hold.
		const auto& path = Home_ + "/unread.bin";
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			QVERIFY (file.resize (64 * 1024 * 1024));
		}
		const auto removeFile = qScopeGuard ([path] { QFile::remove (path); });

		std::vector<int> clients;
		// Set up before the first socket exists and bound to the vector by reference, so it also
		// closes those opened before a failure in the loop.
		const auto closeAll = qScopeGuard ([&clients] { for (const auto fd : clients) ::close (fd); });
		for (int i = 0; i < Silent; ++i)
		{
			const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
			QVERIFY (fd >= 0);
			clients.push_back (fd);
			const int small = 4096;
			::setsockopt (fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof (small));
			QVERIFY (ConnectLoopback (fd, port));
			// A few ask for a large file and take nothing of it, the others never end their head.
			const QByteArray request = i < Writers ? "GET /unread.bin HTTP/1.1\r\n\r\n" : "GET / HTTP/1.1\r\n";
			QCOMPARE (::send (fd, request.constData (), request.size (), MSG_NOSIGNAL), static_cast<ssize_t> (request.size ()));
			// Lets all the clients that asked for the file be taken in before the others start, so
			// they are the earliest connections.
			if (i + 1 == Writers)
				QTRY_COMPARE (server.GetOpenConnections (), Writers);
		}
		QTRY_COMPARE (server.GetOpenConnections (), limits.MaxConnections_);

		QByteArray out;
		// At 512 connections curl's arrival closes one silent client, and curl leaves after its
		// answer, which makes 511. Its limit of 60 s is far below the ten-minute timeouts, so only
		// the cap can have made room.
		QCOMPARE (RunProgram ("curl", { "-sS", "--max-time", "60", Url (port, "/docs/B") }, &out), 0);
		QCOMPARE (out, QByteArray { "b" });

		// Every silent client was taken in before curl; the one curl's made room for is gone.
		QTRY_COMPARE (server.GetOpenConnections (), limits.MaxConnections_ - 1);
	}

	void acceptBackoff ()
	{
		ServerLimits limits;
		limits.AcceptBackoff_ = std::chrono::milliseconds { 200 };
		Server server { { { "127.0.0.1", "0" } }, limits };
		// The port is known before Start because the constructor already binds and listens.
		const auto port = server.GetPorts ().first ();

		// The message handler is a plain function pointer, so its lambda can capture nothing and
		// the counter has to be static. It is atomic because the workers log from their own
		// threads.
		static std::atomic<int> warnings { 0 };
		warnings = 0;
		const auto previous = qInstallMessageHandler ([] (QtMsgType, const QMessageLogContext&, const QString& msg)
				{
					if (msg.contains ("cannot accept:"))
						++warnings;
				});

		rlimit saved {};
		::getrlimit (RLIMIT_NOFILE, &saved);

		// A client waits in the listen queue while this process has no descriptor left.
		const int client = ::socket (AF_INET, SOCK_STREAM, 0);
		std::vector<int> fillers;
		rlimit low = saved;
		// The limit is one above the highest number allowed, so the client's own descriptor is the
		// last that fits. Connecting needs no new one here, and the loop below takes whatever gaps
		// are left under it until open fails.
		low.rlim_cur = static_cast<rlim_t> (client + 1);
		QVERIFY (!::setrlimit (RLIMIT_NOFILE, &low));
		QVERIFY (ConnectLoopback (client, port));
		for (int fd; (fd = ::open ("/dev/null", O_RDONLY)) >= 0; )
			fillers.push_back (fd);

		server.Start ();
		// In one second with a pause of 200 ms each worker can try about five times, hence the
		// bound of 8 each. Without the pause a worker would retry at once and the count would run
		// far higher.
		QTest::qWait (1000);
		const int counted = warnings;

		// Descriptors, limit and handler are put back before the count is checked, since a failed
		// check leaves the function at once and later tests need all three.
		for (const auto fd : fillers)
			::close (fd);
		::setrlimit (RLIMIT_NOFILE, &saved);
		qInstallMessageHandler (previous);

		// Each of the two workers waits on the listening socket and backs off on its own.
		QVERIFY2 (counted >= 1 && counted <= 2 * 8, QByteArray::number (counted));

		::send (client, "GET /docs/B HTTP/1.1\r\n\r\n", 24, MSG_NOSIGNAL);
		// This client has been in the queue since before the shortage and nobody connects after
		// it, so an answer shows that the workers take up accepting again by themselves.
		QByteArray answer;
		QTRY_VERIFY ((
				[&]
				{
					char buf [4096];
					// Does not block, so the check can be repeated while events run. An answer may
					// come in pieces, which is why the text is collected outside the lambda.
					const auto n = ::recv (client, buf, sizeof (buf), MSG_DONTWAIT);
					if (n > 0)
						answer.append (buf, n);
					return answer.endsWith ("\r\n\r\nb");
				} ()));
		::close (client);
	}

	void backlogServedWithoutNewClients ()
	{
		// The socket listens from construction: these clients wait in its backlog, more of
		// them than the workers take at one readiness report, and none comes after them.
		Server server { { { "127.0.0.1", "0" } } };
		const auto port = server.GetPorts ().first ();

		constexpr int Clients = 24;
		static constexpr char Request [] = "GET /docs/B HTTP/1.1\r\n\r\n";
		std::vector<int> clients;
		for (int i = 0; i < Clients; ++i)
		{
			const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
			QVERIFY (fd >= 0);
			clients.push_back (fd);
			QVERIFY (ConnectLoopback (fd, port));
			// The size of the array includes the closing NUL, which must not be sent.
			QCOMPARE (::send (fd, Request, sizeof (Request) - 1, MSG_NOSIGNAL),
					static_cast<ssize_t> (sizeof (Request) - 1));
		}
		const auto closeAll = qScopeGuard ([&] { for (const auto fd : clients) ::close (fd); });

		server.Start ();

		std::vector<QByteArray> answers (Clients);
		// Each call takes what has arrived, at most 4096 bytes for a client, and counts the
		// answers that are complete so far. The texts are kept between calls; a closed connection
		// gives 0 bytes and leaves its text as it was.
		const auto countAnswered = [&]
		{
			int answered = 0;
			for (int i = 0; i < Clients; ++i)
			{
				char buf [4096];
				const auto n = ::recv (clients [i], buf, sizeof (buf), MSG_DONTWAIT);
				if (n > 0)
					answers [i].append (buf, static_cast<int> (n));
				answered += answers [i].endsWith ("\r\n\r\nb");
			}
			return answered;
		};
		QTRY_COMPARE_WITH_TIMEOUT (countAnswered (), Clients, 60000);
		for (const auto& answer : answers)
			QCOMPARE (ParseResponse (answer).StatusLine_, QByteArray { "HTTP/1.1 200 OK" });
	}

	void stopWhileListingWaits ()
	{
		auto server = std::make_unique<Server> (Velnor::Util::AddrList_t { { "127.0.0.1", "0" } });
		server->Start ();
		const auto port = server->GetPorts ().first ();

		// This thread serves no events, so the listing waits for its icon.
		auto client = std::async (std::launch::async, [port] { return Exchange (port, "GET /docs/ HTTP/1.1\r\n\r\n"); });
		// qSleep and not qWait, since qWait would serve events and hand the listing its icon.
		QTest::qSleep (500);

		QElapsedTimer timer;
		timer.start ();
		// The worker is waiting for this thread while this thread waits in Stop. Stop has to
		// release that wait, or the two would block each other for good; the time limit makes such
		// a hang visible.
		server->Stop ();
		QVERIFY (timer.elapsed () < 5000);

		server.reset ();
		QVERIFY (!client.get ().contains ("TIMEOUT"));
	}

	void servedWhileListingWaits ()
	{
		Server server { { { "127.0.0.1", "0" } } };
		server.Start ();
		const auto port = server.GetPorts ().first ();

		// This thread serves no events, so the listing holds its worker; the other one
		// accepts and serves every client meanwhile.
		auto listing = std::async (std::launch::async, [port] { return Exchange (port, "GET /docs/ HTTP/1.1\r\n\r\n"); });
		for (int i = 0; i < 8; ++i)
		{
			// Calling get directly keeps this thread from serving events, so the listing's worker
			// stays held through all eight requests. RunAside would let it go.
			const auto& answer = std::async (std::launch::async,
					[port] { return Exchange (port, "GET /docs/B HTTP/1.1\r\n\r\n"); }).get ();
			QCOMPARE (ParseResponse (answer).Body_, QByteArray { "b" });
		}
		// Still unfinished after the eight answers, which proves that they came from the other
		// worker.
		QVERIFY (listing.wait_for (std::chrono::seconds { 0 }) != std::future_status::ready);

		// From here on events are served, so the icon arrives and the listing can finish.
		while (listing.wait_for (std::chrono::milliseconds { 2 }) != std::future_status::ready)
			QCoreApplication::processEvents ();
		QVERIFY (ParseResponse (listing.get ()).Body_.contains ("Listing of /docs/"));
	}
};

// The full application object is needed here because listings get their icons through this
// thread's event loop.
QTEST_MAIN (ServerTest)
#include "servertest.moc"
