// Sends arbitrary bytes as a request head (closed by an empty line if they hold none) to the
// file server of a temporary home with three files, a hidden file and a file outside, and
// reads the answer. The status line is HTTP/1.1; the body is as long as Content-Length
// (nothing for HEAD); a partial answer's Content-Range names a served file's size and the
// body is that part of it; nothing of the hidden or the outside file is ever sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <plugins/fennory/server.h>
#include <util/sys/writesignals.h>

namespace
{
	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	void Check (bool condition, const char *what)
	{
		if (condition)
			return;
		std::fprintf (stderr, "failed: %s\n", what);
		std::abort ();
	}
#define Check(condition) Check (condition, #condition)

	QByteArray Pattern (int size, int seed)
	{
		QByteArray result { size, Qt::Uninitialized };
		for (int i = 0; i < size; ++i)
			result [i] = static_cast<char> ('a' + (i * 7 + seed) % 26);
		return result;
	}

	void Write (const QString& path, const QByteArray& data)
	{
		QDir {}.mkpath (QFileInfo { path }.absolutePath ());
		QFile file { path };
		Check (file.open (QIODevice::WriteOnly) && file.write (data) == data.size ());
	}

	const QByteArray Hidden = "HIDDEN-SECRET-4d1e";
	const QByteArray Outside = "OUTSIDE-SECRET-9b07";
	QList<QByteArray> Files;
	quint16 Port = 0;

	QByteArray Exchange (const QByteArray& request)
	{
		const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
		timeval tv { 20, 0 };
		::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof (tv));
		sockaddr_in addr {};
		addr.sin_family = AF_INET;
		addr.sin_port = htons (Port);
		addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
		if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)))
		{
			std::fprintf (stderr, "cannot connect: %s\n", std::strerror (errno));
			std::abort ();
		}
		for (int sent = 0; sent < request.size (); )
		{
			const auto n = ::send (fd, request.constData () + sent, request.size () - sent, MSG_NOSIGNAL);
			if (n <= 0)
				break;
			sent += n;
		}
		QByteArray result;
		char buf [65536];
		while (true)
		{
			const auto n = ::recv (fd, buf, sizeof (buf), 0);
			if (n < 0)
			{
				// A reset once the server stopped reading a long request; a time-out is a hang.
				if (errno == ECONNRESET)
					break;
				std::fprintf (stderr, "cannot read the answer: %s\n", std::strerror (errno));
				std::abort ();
			}
			if (!n)
				break;
			result.append (buf, n);
		}
		::close (fd);
		return result;
	}

	QByteArray Header (const QList<QByteArray>& lines, const QByteArray& name)
	{
		for (const auto& line : lines)
			if (line.toLower ().startsWith (name.toLower () + ':'))
				return line.mid (name.size () + 1).trimmed ();
		return {};
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	Velnor::Util::IgnoreFailedWriteSignals ();
	static QTemporaryDir root;
	const auto& home = root.filePath ("home");
	qputenv ("HOME", QFile::encodeName (home));
	new QApplication { *argc, *argv };
	qInstallMessageHandler (Quiet);

	Files = { Pattern (1000, 1), Pattern (70000, 2), Pattern (1, 3) };
	Write (home + "/a.txt", Files [0]);
	Write (home + "/dir/b.bin", Files [1]);
	Write (home + "/dir/sub/c", Files [2]);
	Write (home + "/.hidden/key", Hidden);
	Write (home + "/dir/.secret", Hidden);
	Write (root.filePath ("outside.txt"), Outside);

	Velnor::Fennory::ServerLimits limits;
	limits.ReadTimeout_ = std::chrono::milliseconds { 500 };
	static Velnor::Fennory::Server server { { { "127.0.0.1", "0" } }, limits };
	server.Start ();
	Check (server.GetPorts ().size () == 1);
	Port = server.GetPorts ().first ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	auto request = QByteArray { reinterpret_cast<const char*> (data), static_cast<int> (size) };
	if (!request.contains ("\r\n\r\n"))
		request += "\r\n\r\n";
	// The icons of a listing come from the GUI thread: it serves its events meanwhile.
	auto future = std::async (std::launch::async, [&request] { return Exchange (request); });
	while (future.wait_for (std::chrono::milliseconds { 1 }) != std::future_status::ready)
		QCoreApplication::processEvents ();
	const auto& response = future.get ();
	if (response.isEmpty ())
		return 0;

	Check (!response.contains (Hidden) && !response.contains (Outside));
	const auto end = response.indexOf ("\r\n\r\n");
	Check (end > 0);
	const auto& lines = response.left (end).split ('\n');
	const auto& status = lines.first ().trimmed ();
	Check (status.startsWith ("HTTP/1.1 "));
	const auto code = status.mid (9, 3).toInt ();
	const auto& body = response.mid (end + 4);

	const bool head = request.left (request.indexOf (' ')).toLower () == "head";
	const auto& length = Header (lines, "Content-Length");
	Check (!length.isEmpty ());
	// A request the server cannot read is answered with a page, whatever its verb.
	if (!head || code == 400)
		Check (body.size () == length.toLongLong ());
	else
		Check (body.isEmpty ());

	const auto& range = Header (lines, "Content-Range");
	if (code == 206 && !range.isEmpty () && !head)
	{
		// bytes start-end/total
		const auto& spec = QString::fromLatin1 (range.mid (range.indexOf (' ') + 1));
		const auto start = spec.section ('-', 0, 0).toLongLong ();
		const auto last = spec.section ('-', 1).section ('/', 0, 0).toLongLong ();
		const auto total = spec.section ('/', 1).toLongLong ();
		const auto file = std::find_if (Files.begin (), Files.end (),
				[total] (const QByteArray& f) { return f.size () == total; });
		Check (file != Files.end ());
		Check (last - start + 1 == body.size ());
		Check (file->mid (static_cast<int> (start), static_cast<int> (last - start + 1)) == body);
	}
	return 0;
}
