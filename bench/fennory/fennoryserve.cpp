#include <csignal>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <sys/socket.h>
#include <unistd.h>
#include "server.h"

// Serves the home directory on 127.0.0.1:<port> until SIGTERM or SIGINT.
// Usage: HOME=<dir> bench_fennoryserve <port>
namespace
{
	int SignalPipe [2];

	void HandleSignal (int)
	{
		const char byte = 0;
		[[maybe_unused]] const auto written = ::write (SignalPipe [1], &byte, 1);
	}
}

int main (int argc, char **argv)
{
	qputenv ("QT_QPA_PLATFORM", "offscreen");
	QGuiApplication app { argc, argv };
	if (argc != 2)
	{
		QTextStream { stderr } << "usage: HOME=<dir> bench_fennoryserve <port>\n";
		return 2;
	}

	::socketpair (AF_UNIX, SOCK_STREAM, 0, SignalPipe);
	// A client that goes away mid-transfer must not end the server (sendfile raises SIGPIPE).
	std::signal (SIGPIPE, SIG_IGN);
	std::signal (SIGTERM, HandleSignal);
	std::signal (SIGINT, HandleSignal);
	QSocketNotifier notifier { SignalPipe [0], QSocketNotifier::Read };
	QObject::connect (&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

	Velnor::Fennory::ServerLimits limits;
	limits.MaxConnections_ = 4096;
	Velnor::Fennory::Server server { { { "127.0.0.1", QString::fromLatin1 (argv [1]) } }, limits };
	if (server.GetPorts ().isEmpty ())
		return 1;
	server.Start ();
	return app.exec ();
}
