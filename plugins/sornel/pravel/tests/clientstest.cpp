/*
 * Plays the part of the listener with real programs: one media player, plug-in and filter are set
 * up for the whole class, with a port put in the settings store beforehand, and the tests then
 * fetch the stream from Url with gst-launch, curl and StreamClient. The server runs in the test's
 * own thread, so waiting has to keep the event loop turning, as Run and the QTRY macros do. The
 * streaming tests end by waiting for the server's client list to empty, so that the next one
 * starts without listeners.
 */
#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <interfaces/sornel/ifilterelement.h>
#include <tests/support/childprocess.h>
#include <tests/support/sornel/fakesornelhost.h>
#include <tests/support/sornel/fakesornelpath.h>
#include <util/util/settingsstorefile.h>
#include "../filtersettingsmanager.h"
#include "../httpserver.h"
#include "../httpstreamfilter.h"
#include "../plugin.h"
#include "streamclient.h"

using namespace Velnor;
using namespace Velnor::SORNEL;
using namespace Velnor::SORNEL::Pravel;

namespace
{
	/** Runs the program while this thread serves the server; its output and exit code. */
	int Run (const QString& program, const QStringList& args, QByteArray *out = nullptr)
	{
		QProcess process;
		process.setProcessChannelMode (QProcess::MergedChannels);
		process.start (program, args);
		// -2 means that the program did not start; -1, below, that it crashed. Other values are
		// its own exit code.
		if (!process.waitForStarted (20000))
			return -2;
		// A plain waitForFinished would block the event loop that answers the program, which would
		// then wait for a reply; hence the short turns of 20 ms.
		while (process.state () != QProcess::NotRunning)
		{
			QCoreApplication::processEvents (QEventLoop::AllEvents, 20);
			process.waitForFinished (20);
		}
		if (out)
			*out = process.readAll ();
		return process.exitStatus () == QProcess::NormalExit ? process.exitCode () : -1;
	}
}

/** Real HTTP clients and GStreamer's own source on the stream of the filter in the fake
 * media player.
 */
class ClientsTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<TestSupport::FakeSornelHost> Host_;
	std::unique_ptr<Plugin> Plugin_;
	HttpStreamFilter *Filter_ = nullptr;
	quint16 Port_ = 0;

	QString Url () const
	{
		return QString { "http://127.0.0.1:%1/" }.arg (Port_);
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		for (const auto program : { "gst-launch-1.0", "ogginfo", "curl" })
			QVERIFY2 (!QStandardPaths::findExecutable (program).isEmpty (), program);

		// The port goes into the store first, because AddEffect creates the filter and the test
		// then waits for it to listen there.
		Port_ = FreePort ();
		{
			const auto& store = Util::OpenSettingsStore ("Morvane", FilterSettingsManager::GetStoreName ());
			store->setValue ("{clients}/Port", Port_);
		}
		Host_ = std::make_unique<TestSupport::FakeSornelHost> ();
		Plugin_ = std::make_unique<Plugin> ();
		Host_->AddPlugin (Plugin_.get ());
		Filter_ = dynamic_cast<HttpStreamFilter*> (Host_->AddEffect ("org.Velnor.SORNEL.Pravel.Filter", "{clients}"));
		QVERIFY (Filter_);
		QTRY_COMPARE_WITH_TIMEOUT (Filter_->GetServer ()->GetServerPort (), Port_, 20000);
	}

	void cleanupTestCase ()
	{
		// The host was given a bare pointer to the plug-in, so it goes first; left to the members'
		// destructors, the plug-in would die before it.
		Host_.reset ();
		Plugin_.reset ();
	}

	void gstreamerDecodesFiveSeconds ()
	{
		QTemporaryDir dir;
		const auto& raw = dir.filePath ("decoded.raw");
		// 16-bit mono at 44.1 kHz: 88200 bytes a second.
		constexpr qint64 FiveSeconds = 5 * 88200;

		QProcess gst;
		gst.setProcessChannelMode (QProcess::MergedChannels);
		gst.start ("gst-launch-1.0",
				{
					"-e",
					"souphttpsrc", "location=" + Url (),
					"!", "oggdemux", "!", "vorbisdec", "!", "audioconvert", "!", "audioresample",
					"!", "audio/x-raw,format=S16LE,rate=44100,channels=1",
					"!", "filesink", "location=" + raw,
				});
		QVERIFY (gst.waitForStarted (20000));
		// Ends at 441000 bytes of decoded audio or when the program exits early; the next check
		// fails in the second case.
		QTRY_VERIFY_WITH_TIMEOUT (QFileInfo { raw }.size () >= FiveSeconds ||
				gst.state () == QProcess::NotRunning, 60000);
		QCOMPARE (gst.state (), QProcess::Running);

		// -e: an interrupt ends the stream, and the program, cleanly.
		::kill (gst.processId (), SIGINT);
		QTRY_COMPARE_WITH_TIMEOUT (gst.state (), QProcess::NotRunning, 30000);
		const auto& out = gst.readAll ();
		QVERIFY2 (gst.exitStatus () == QProcess::NormalExit && gst.exitCode () == 0, out.constData ());
		QVERIFY2 (!out.contains ("ERROR"), out.constData ());
		QVERIFY (QFileInfo { raw }.size () >= FiveSeconds);
		QTRY_VERIFY (Filter_->GetServer ()->GetClientDescriptors ().isEmpty ());
	}

	void oggInfoFindsVorbis ()
	{
		QTemporaryDir dir;
		const auto& file = dir.filePath ("saved.ogg");
		QByteArray out;
		// The stream has no end, so curl stops at its time limit with an error code; the size of
		// the file is checked instead.
		Run ("curl", { "-s", "--max-time", "3", "-o", file, Url () }, &out);
		QVERIFY2 (QFileInfo { file }.size () > 4096, out.constData ());
		Run ("ogginfo", { file }, &out);
		QVERIFY2 (out.contains ("type vorbis") && out.contains ("Vorbis headers parsed"), out.constData ());
		QVERIFY2 (!out.contains ("ERROR"), out.constData ());
		// ogginfo warns (and exits 1) about the cut-off end, curl having stopped reading a
		// stream that never ends, and, for a client that joins a stream already sent to
		// others, about the pages it never got between the headers and its first page.
		QStringList unexpected;
		for (const auto& line : QString::fromUtf8 (out).split ('\n'))
			if (line.startsWith ("WARNING") &&
					!line.startsWith ("WARNING: EOS not set on stream") &&
					!line.startsWith ("WARNING: sequence number gap in stream") &&
					!line.startsWith ("WARNING: discontinuity in stream"))
				unexpected << line;
		QVERIFY2 (unexpected.isEmpty (), qPrintable (unexpected.join ('\n')));
		QVERIFY2 (!out.contains ("Playback length: 0m:00.000s"), out.constData ());
		QTRY_VERIFY (Filter_->GetServer ()->GetClientDescriptors ().isEmpty ());
	}

	void curlGetsTheHeadAnswer ()
	{
		QByteArray out;
		QCOMPARE (Run ("curl", { "-s", "-I", "--max-time", "10", Url () }, &out), 0);
		// The answer is the status line and an empty line, with no header fields.
		QCOMPARE (out, QByteArray { "HTTP/1.0 200 OK\r\n\r\n" });
		QVERIFY (Filter_->GetServer ()->GetClientDescriptors ().isEmpty ());
	}

	void twentyClientsJoinWhilePlaying ()
	{
		// Started by the test, so the filter finds the source playing and the clients do not have
		// to wait for it.
		Host_->GetPath (Filter_)->SourceObject ()->SetState (SourceStatePlaying);
		QTRY_COMPARE_WITH_TIMEOUT (Host_->GetPath (Filter_)->SourceObject ()->GetState (), SourceStatePlaying, 20000);

		std::vector<std::unique_ptr<StreamClient>> clients;
		for (int i = 0; i < 20; ++i)
			clients.push_back (std::make_unique<StreamClient> (Port_));
		// More than four bytes past the header, so that the comparison with OggS below has all it
		// needs.
		QTRY_VERIFY_WITH_TIMEOUT (std::all_of (clients.begin (), clients.end (),
					[] (const auto& client) { return client->Data_.size () > StreamHeader.size () + 4; }), 30000);
		for (const auto& client : clients)
		{
			QCOMPARE (client->Data_.left (StreamHeader.size ()), StreamHeader);
			QCOMPARE (client->Audio ().left (4), QByteArray { "OggS" });
		}
		for (const auto& client : clients)
			client->Leave ();
		QTRY_VERIFY (Filter_->GetServer ()->GetClientDescriptors ().isEmpty ());
		// Not waited for: the branch has to be unlinked by the time the server's list is empty.
		QVERIFY (!Filter_->IsBranchLinked ());
	}
};

QTEST_MAIN (ClientsTest)
#include "clientstest.moc"
