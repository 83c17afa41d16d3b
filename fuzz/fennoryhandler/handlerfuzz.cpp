// Sends arbitrary bytes as a request head (closed by an empty line if they hold none) to the
// file server of a temporary home with three files, a hidden file and a file outside, and
// reads the answer. The status line is HTTP/1.1; the body is as long as Content-Length
// (nothing for HEAD); a partial answer's Content-Range names a served file's size and the
// body is that part of it; nothing of the hidden or the outside file is ever sent.
#include <algorithm>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <plugins/fennory/requestparse.h>
#include <plugins/fennory/server.h>
#include <tests/support/httpclient.h>
#include <util/sys/writesignals.h>
#include "../fuzzsupport.h"

using namespace Velnor::Fennory;
using namespace Velnor::TestSupport;

namespace
{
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
		VELNOR_FUZZ_CHECK (file.open (QIODevice::WriteOnly) && file.write (data) == data.size ());
	}

	const QByteArray Hidden = "HIDDEN-SECRET-4d1e";
	const QByteArray Outside = "OUTSIDE-SECRET-9b07";
	QList<QByteArray> Files;
	quint16 Port = 0;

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
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);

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
	VELNOR_FUZZ_CHECK (server.GetPorts ().size () == 1);
	Port = server.GetPorts ().first ();
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	auto request = QByteArray { reinterpret_cast<const char*> (data), static_cast<int> (size) };
	if (!request.contains ("\r\n\r\n"))
		request += "\r\n\r\n";
	// The icons of a listing come from the GUI thread: it serves its events meanwhile.
	auto response = RunAside ([&request] { return Exchange (Port, request); });
	// A time-out is a hang; a reset comes once the server stopped reading a long request.
	VELNOR_FUZZ_CHECK (response != "connect failed" && !response.endsWith ("\nTIMEOUT"));
	if (response.endsWith ("\nRESET"))
		response.chop (6);
	if (response.isEmpty ())
		return 0;

	VELNOR_FUZZ_CHECK (!response.contains (Hidden) && !response.contains (Outside));
	const auto end = response.indexOf ("\r\n\r\n");
	VELNOR_FUZZ_CHECK (end > 0);
	const auto& lines = response.left (end).split ('\n');
	const auto& status = lines.first ().trimmed ();
	VELNOR_FUZZ_CHECK (status.startsWith ("HTTP/1.1 "));
	const auto code = status.mid (9, 3).toInt ();
	const auto& body = response.mid (end + 4);

	// The method as the server reads it: from the head up to its first empty line.
	const auto& parsed = ParseRequestHead (request.left (request.indexOf ("\r\n\r\n") + 4));
	const bool head = parsed && parsed->Verb_ == "head";
	const auto& length = Header (lines, "Content-Length");
	VELNOR_FUZZ_CHECK (!length.isEmpty ());
	// A request the server cannot read is answered with a page, whatever its verb.
	if (!head || code == 400)
		VELNOR_FUZZ_CHECK (body.size () == length.toLongLong ());
	else
		VELNOR_FUZZ_CHECK (body.isEmpty ());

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
		VELNOR_FUZZ_CHECK (file != Files.end ());
		VELNOR_FUZZ_CHECK (last - start + 1 == body.size ());
		VELNOR_FUZZ_CHECK (file->mid (static_cast<int> (start), static_cast<int> (last - start + 1)) == body);
	}
	return 0;
}
