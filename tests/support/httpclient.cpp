/*
 * Gives tests a raw blocking HTTP client on sockets, a parser for its result and a way to run
 * programs. Exchange returns the bytes as received and appends a marker if the connection ended
 * badly, which IsClosed and the tests can look for. It blocks its thread, so a server living in
 * the same thread needs RunAside.
 */
#include "httpclient.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <thread>
#include <QEventLoop>
#include <QProcess>

namespace Velnor::TestSupport
{
	QByteArray Exchange (quint16 port, const QByteArray& request, const ExchangeOptions& options)
	{
		const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
		if (options.ReceiveBuffer_)
			::setsockopt (fd, SOL_SOCKET, SO_RCVBUF, &options.ReceiveBuffer_, sizeof (options.ReceiveBuffer_));
		// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The
		// limit holds for each recv, not for the whole exchange.
		timeval tv { options.TimeoutMs_ / 1000, (options.TimeoutMs_ % 1000) * 1000 };
		::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof (tv));

		sockaddr_in addr {};
		addr.sin_family = AF_INET;
		addr.sin_port = htons (port);
		addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
		if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)))
		{
			::close (fd);
			return "connect failed";
		}

		for (int sent = 0; sent < request.size (); )
		{
			// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
			// that would end the test. The loop then stops, and whatever the server answered is
			// still read.
			const auto n = ::send (fd, request.constData () + sent, request.size () - sent, MSG_NOSIGNAL);
			if (n <= 0)
				break;
			sent += n;
		}
		if (options.ShutdownWrite_)
			::shutdown (fd, SHUT_WR);

		QByteArray result;
		QByteArray buf { options.ReadSize_, Qt::Uninitialized };
		while (true)
		{
			const auto n = ::recv (fd, buf.data (), buf.size (), 0);
			if (n < 0)
			{
				// Bytes received before the failure stay in front of the marker.
				result += errno == ECONNRESET ? "\nRESET" : "\nTIMEOUT";
				break;
			}
			if (!n)
				break;
			result.append (buf.constData (), n);
			if (options.ResetAfter_ && result.size () >= options.ResetAfter_)
			{
				// Lingering for zero seconds makes close send a reset instead of an orderly end.
				const linger reset { 1, 0 };
				::setsockopt (fd, SOL_SOCKET, SO_LINGER, &reset, sizeof (reset));
				break;
			}
			if (options.ReadPause_)
				std::this_thread::sleep_for (std::chrono::milliseconds { options.ReadPause_ });
		}
		::close (fd);
		return result;
	}

	QByteArray Response::Header (const QByteArray& name) const
	{
		// Names are compared exactly, case included; the first match wins.
		for (const auto& header : Headers_)
			if (header.first == name)
				return header.second;
		return {};
	}

	Response ParseResponse (const QByteArray& bytes)
	{
		Response result;
		const auto end = bytes.indexOf ("\r\n\r\n");
		// Without the blank line that ends the headers, all fields stay empty.
		if (end < 0)
			return result;

		result.HeaderBlock_ = bytes.left (end + 4);
		result.Body_ = bytes.mid (end + 4);
		// Splitting at the line feed leaves a carriage return on each line, which trimmed takes
		// off.
		auto lines = bytes.left (end).split ('\n');
		result.StatusLine_ = lines.takeFirst ().trimmed ();
		for (const auto& line : lines)
		{
			const auto colon = line.indexOf (':');
			result.Headers_.append ({ line.left (colon), line.mid (colon + 1).trimmed () });
		}
		return result;
	}

	int RunProgram (const QString& program, const QStringList& args, QByteArray *out, const QString& workingDir)
	{
		QProcess process;
		process.setProcessChannelMode (QProcess::ForwardedErrorChannel);
		if (!workingDir.isEmpty ())
			process.setWorkingDirectory (workingDir);

		QEventLoop loop;
		QObject::connect (&process,
				qOverload<int, QProcess::ExitStatus> (&QProcess::finished),
				&loop,
				&QEventLoop::quit);
		QObject::connect (&process,
				&QProcess::errorOccurred,
				&loop,
				&QEventLoop::quit);
		process.start (program, args);
		// A failed start may report its error before the loop runs, and a quit sent then would be
		// lost; the loop is entered only if the process is alive.
		if (process.state () != QProcess::NotRunning)
			loop.exec ();
		// An error can also end the loop while the program still runs.
		if (process.state () != QProcess::NotRunning)
			process.waitForFinished ();

		if (out)
			*out = process.readAllStandardOutput ();
		// UnknownError is QProcess's initial value, so here it means that no error occurred. A
		// program that could not start gives -1.
		return process.exitStatus () == QProcess::NormalExit && process.error () == QProcess::UnknownError ?
				process.exitCode () :
				-1;
	}
}
