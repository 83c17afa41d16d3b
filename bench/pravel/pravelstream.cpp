/*
 * Compares the CPU time of two servers that stream live audio to 20 local clients: the filter, run
 * by a fake host inside this process, and a gst-launch pipeline in a child process. Both are read
 * by Listen for the same time, one after the other. The clients live in this process too, so the
 * first figure includes their cost; the second run measures that cost alone, and it is subtracted
 * at the end. The filter must therefore be gone before the second run starts.
 */
#include <cstdio>
#include <memory>
#include <vector>
#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>
#include <interfaces/sornel/ifilterelement.h>
#include <tests/support/childprocess.h>
#include <tests/support/sornel/fakesornelhost.h>
#include <tests/support/sornel/fakesornelpath.h>
#include <util/util/settingsstorefile.h>
#include <plugins/sornel/pravel/filtersettingsmanager.h>
#include <plugins/sornel/pravel/plugin.h>

using namespace Velnor;

namespace
{
	constexpr int Clients = 20;
	constexpr int Seconds = 10;

	// User and system time of all threads of this process, in seconds.
	double OwnCpu ()
	{
		rusage usage {};
		getrusage (RUSAGE_SELF, &usage);
		return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
				(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
	}

	double ChildCpu (qint64 pid)
	{
		QFile stat { QString { "/proc/%1/stat" }.arg (pid) };
		if (!stat.open (QIODevice::ReadOnly))
			return -1;
		// The name in brackets may hold spaces, so splitting starts after it. The state, field 3,
		// becomes index 0, and field 14 index 11. Dividing by the ticks per second gives seconds.
		const auto& fields = QString::fromLatin1 (stat.readAll ()).section (')', 1).split (' ', Qt::SkipEmptyParts);
		// utime and stime are fields 14 and 15 of the file, 12 and 13 after the name.
		return (fields.value (11).toDouble () + fields.value (12).toDouble ()) / sysconf (_SC_CLK_TCK);
	}

	/** Keeps 20 clients reading for the time; the bytes they got in all. */
	qint64 Listen (quint16 port, const QByteArray& request)
	{
		// The pointers keep each socket at its address while the vector grows; the lambdas below
		// hold that address.
		std::vector<std::unique_ptr<QTcpSocket>> sockets;
		qint64 bytes = 0;
		for (int i = 0; i < Clients; ++i)
		{
			auto socket = std::make_unique<QTcpSocket> ();
			// The server may not listen yet, as a child just started. Aborting returns the socket
			// to the unconnected state, from which it can try again.
			for (int attempt = 0; attempt < 100 && socket->state () != QAbstractSocket::ConnectedState; ++attempt)
			{
				socket->connectToHost (QHostAddress::LocalHost, port);
				if (!socket->waitForConnected (200))
					socket->abort ();
			}
			if (!request.isEmpty ())
				socket->write (request);
			QObject::connect (socket.get (), &QTcpSocket::readyRead,
					[s = socket.get (), &bytes] { bytes += s->readAll ().size (); });
			sockets.push_back (std::move (socket));
		}
		QEventLoop loop;
		// The time starts once the connection attempts are over; the sockets are read by this
		// loop.
		QTimer::singleShot (Seconds * 1000, &loop, &QEventLoop::quit);
		loop.exec ();
		return bytes;
	}
}

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");

	const auto port = FreePort ();
	// Stored before the plug-in and the effect exist, under the id the effect gets below.
	Util::OpenSettingsStore ("Morvane", SORNEL::FilterSettingsManager::GetStoreName ())->setValue ("{bench}/Port", port);
	TestSupport::FakeSornelHost host;
	SORNEL::Pravel::Plugin plugin;
	host.AddPlugin (&plugin);
	const auto element = host.AddEffect ("org.Velnor.SORNEL.Pravel.Filter", "{bench}");
	if (!element)
		return 1;
	const auto source = host.GetPath (element)->SourceObject ();
	source->SetState (SORNEL::SourceStatePlaying);
	// The server listens once the configurator's first call has run; the player plays
	// once the pipeline says so.
	QTcpSocket probe;
	// The comma expression starts a connection and then tests it, and only runs once the source is
	// playing. Events are processed between the attempts because the start-up itself depends on
	// them.
	while (source->GetState () != SORNEL::SourceStatePlaying ||
			(probe.connectToHost (QHostAddress::LocalHost, port), !probe.waitForConnected (100)))
	{
		probe.abort ();
		QCoreApplication::processEvents (QEventLoop::AllEvents, 100);
	}
	// The probe must not stay on as a 21st client.
	probe.abort ();

	const auto before = OwnCpu ();
	const auto filterBytes = Listen (port, "GET / HTTP/1.0\r\n");
	const auto filterCpu = OwnCpu () - before;
	// Otherwise the filter's work would count as the clients' cost in the second run.
	host.RemoveEffect (element);

	const auto gstPort = FreePort ();
	QProcess gst;
	// A live source produces audio at playing speed instead of as fast as it can.
	gst.start ("gst-launch-1.0", { "-q", "audiotestsrc", "is-live=true", "!", "audioconvert", "!", "vorbisenc",
			"!", "oggmux", "!", "tcpserversink", "host=127.0.0.1", QString { "port=%1" }.arg (gstPort) });
	if (!gst.waitForStarted ())
		return 1;
	const auto gstBefore = ChildCpu (gst.processId ());
	const auto clientsBefore = OwnCpu ();
	const auto gstBytes = Listen (gstPort, {});
	// What reading the same stream costs this process: taken off the filter's figure.
	const auto clientsCpu = OwnCpu () - clientsBefore;
	// Read before the kill, as the /proc entry goes away with the process.
	const auto gstCpu = ChildCpu (gst.processId ()) - gstBefore;
	gst.kill ();
	gst.waitForFinished ();

	std::printf ("%d clients, %d s each\n", Clients, Seconds);
	// With 1.50 s measured and 0.40 s for the clients, 1.10 s are left; against 2.20 s for
	// gst-launch the ratio is 0.50.
	const auto filterNet = filterCpu - clientsCpu;
	std::printf ("filter in the fake player: %.2f s CPU with the clients, %.2f s without, %lld bytes\n",
			filterCpu, filterNet, filterBytes);
	std::printf ("gst-launch tcpserversink: %.2f s CPU, %lld bytes (clients: %.2f s)\n", gstCpu, gstBytes, clientsCpu);
	std::printf ("ratio: %.2f\n", gstCpu > 0 ? filterNet / gstCpu : 0.0);
	return 0;
}
