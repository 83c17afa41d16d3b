/*
 * Runs the filter in a fake player's pipeline and watches it from both ends: clients on real
 * sockets outside, and inside the server's list, the pending list, the sink's own count and the
 * source's record of requested states. init builds a new host, plug-in and filter on a free port
 * for each test, and cleanup takes them down. A StreamClient's request goes through the server to
 * the filter, which starts the source if need be, links the branch and gives the socket to the
 * sink. Waits go through the QTRY macros or qWaitFor, which keep the event loop running.
 */
#include <QtTest>
#include <QComboBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <interfaces/sornel/ifilterelement.h>
#include <tests/support/childprocess.h>
#include <tests/support/lookat.h>
#include <tests/support/sornel/fakeplaybacksource.h>
#include <tests/support/sornel/fakesornelhost.h>
#include <tests/support/sornel/fakesornelpath.h>
#include <util/network/addresses.h>
#include <util/util/settingsstorefile.h>
#include "../filterconfigurator.h"
#include "../filtersettingsmanager.h"
#include "../httpserver.h"
#include "../httpstreamfilter.h"
#include "../plugin.h"
#include "streamclient.h"

using namespace Velnor;
using namespace Velnor::SORNEL;
using namespace Velnor::SORNEL::Pravel;
using Velnor::TestSupport::FakeSornelHost;
using Velnor::TestSupport::FakeSornelPath;

namespace
{
	const QByteArray EffectId = "org.Velnor.SORNEL.Pravel.Filter";

	// The pages of the few seconds of audio the sink may hold back for one client
	// (half a second each here), with a margin.
	const guint MaxQueuedBuffers = 40;

	// Asks the sink, the last element of the branch, for its own count, which can differ from the
	// server's list: a client still waiting for playback is on the server's list but not yet in
	// the sink.
	int SinkClients (HttpStreamFilter *filter)
	{
		guint count = 0;
		g_object_get (filter->GetBranch ().last (), "num-handles", &count, nullptr);
		return count;
	}

	// The address is written too, so that the server listens on loopback, where the clients
	// connect.
	void StorePort (const QString& instance, int port)
	{
		const auto& settings = Util::OpenSettingsStore (QCoreApplication::organizationName (),
				FilterSettingsManager::GetStoreName ());
		settings->setValue (instance + "/Port", port);
		settings->setValue (instance + "/Address", "127.0.0.1");
	}
}

/** The streaming filter in the fake media player's pipeline. */
class FilterTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<FakeSornelHost> Host_;
	std::unique_ptr<Plugin> Plugin_;
	HttpStreamFilter *Filter_ = nullptr;
	FakeSornelPath *Path_ = nullptr;
	quint16 Port_ = 0;

	// Gives null both for an element of another type and for a server that is not on the port
	// within 20 seconds, so one QVERIFY in the caller covers both.
	HttpStreamFilter* Add (const QByteArray& instance, quint16 port)
	{
		StorePort (QString::fromUtf8 (instance), port);
		const auto element = Host_->AddEffect (EffectId, instance);
		const auto filter = dynamic_cast<HttpStreamFilter*> (element);
		if (filter && !QTest::qWaitFor ([filter, port] { return filter->GetServer ()->GetServerPort () == port; }, 20000))
			return nullptr;
		return filter;
	}

	FakeSornelPath* PathOf (HttpStreamFilter *filter) const
	{
		return Host_->GetPath (filter);
	}

	void WaitForPlaying ()
	{
		// On a timeout the macro returns from this helper only: the test is marked as failed but
		// the caller runs on.
		QTRY_COMPARE_WITH_TIMEOUT (Path_->GetSource ()->GetState (), SourceStatePlaying, 20000);
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
	}

	void init ()
	{
		Host_ = std::make_unique<FakeSornelHost> ();
		Plugin_ = std::make_unique<Plugin> ();
		Host_->AddPlugin (Plugin_.get ());
		Port_ = FreePort ();
		Filter_ = Add ("{filter-test}", Port_);
		QVERIFY (Filter_);
		Path_ = PathOf (Filter_);
	}

	void cleanup ()
	{
		// The host holds a bare pointer to the plug-in and so goes before it. Filter_ and Path_
		// came from the host and are cleared with it.
		Host_.reset ();
		Plugin_.reset ();
		Filter_ = nullptr;
		Path_ = nullptr;
	}

	void plugInIdentity ()
	{
		QCOMPARE (Host_->EffectIds (), QStringList { EffectId });
		QVERIFY (Plugin_->qt_metacast ("ISornelPlugin"));
		QCOMPARE (Plugin_->GetPluginClasses (), QSet<QByteArray> { "org.Velnor.SORNEL.FiltersProvider" });
		QCOMPARE (Host_->AdoptedWithProxy (), QStringList { "org.Velnor.SORNEL.Pravel" });
		QCOMPARE (Filter_->EffectId (), EffectId);
		QCOMPARE (Filter_->InstanceId (), QByteArray { "{filter-test}" });
	}

	void firstClientWhileStoppedStartsAndStops ()
	{
		QCOMPARE (Path_->GetSource ()->GetState (), SourceStateStopped);
		StreamClient client { Port_ };
		QTRY_VERIFY_WITH_TIMEOUT (client.HasOgg (), 20000);
		QCOMPARE (Path_->GetSource ()->GetState (), SourceStatePlaying);
		QVERIFY (Filter_->IsBranchLinked ());

		client.Leave ();
		QTRY_COMPARE_WITH_TIMEOUT (Path_->GetSource ()->GetState (), SourceStateStopped, 20000);
		QVERIFY (!Filter_->IsBranchLinked ());
		// The whole record: one request to play for the first client and one to stop after the
		// last, with no repeats.
		QCOMPARE (Path_->GetSource ()->Requested_,
				(QList<SourceState> { SourceStatePlaying, SourceStateStopped }));
	}

	void playbackGoesOnAfterTheLastClient ()
	{
		Path_->GetSource ()->SetState (SourceStatePlaying);
		WaitForPlaying ();

		StreamClient client { Port_ };
		QTRY_VERIFY_WITH_TIMEOUT (client.HasOgg (), 20000);
		client.Leave ();
		QTRY_VERIFY (!Filter_->IsBranchLinked ());

		// More than five further buffers show that audio still flows through the tee once the
		// branch is off it.
		const auto played = Path_->BuffersPlayed ();
		QTRY_VERIFY (Path_->BuffersPlayed () > played + 5);
		QCOMPARE (Path_->GetSource ()->GetState (), SourceStatePlaying);
		// The one request is the test's own: the filter asked neither for playing nor for a stop.
		QCOMPARE (Path_->GetSource ()->Requested_, QList<SourceState> { SourceStatePlaying });
	}

	void twoClientsOneLeaves ()
	{
		StreamClient first { Port_ };
		StreamClient second { Port_ };
		QTRY_VERIFY_WITH_TIMEOUT (first.HasOgg () && second.HasOgg (), 20000);

		first.Leave ();
		QTRY_COMPARE (Filter_->GetServer ()->GetClientDescriptors ().size (), 1);
		const auto had = second.Data_.size ();
		QTRY_VERIFY_WITH_TIMEOUT (second.Data_.size () > had + 4096, 20000);
		QVERIFY (Filter_->IsBranchLinked ());
		QCOMPARE (Path_->GetSource ()->GetState (), SourceStatePlaying);
		QCOMPARE (SinkClients (Filter_), 1);
	}

	void secondClientDuringTheWaitIsAddedAtOnce ()
	{
		// Playback is held back to keep the filter waiting. The first client is put on the pending
		// list; the second, coming during the wait, goes straight into the sink. Hence two
		// descriptors in the server, one pending and one in the sink.
		Path_->GetSource ()->HoldPlaying (true);
		StreamClient first { Port_ };
		QTRY_COMPARE (Filter_->GetPendingClients ().size (), 1);
		StreamClient second { Port_ };
		QTRY_COMPARE (Filter_->GetServer ()->GetClientDescriptors ().size (), 2);
		QCOMPARE (Filter_->GetPendingClients ().size (), 1);
		QCOMPARE (SinkClients (Filter_), 1);
		QVERIFY (!Filter_->IsBranchLinked ());

		QTRY_VERIFY_WITH_TIMEOUT (Path_->GetSource ()->IsHeld (), 20000);
		Path_->GetSource ()->ReleasePlaying ();
		QTRY_VERIFY_WITH_TIMEOUT (first.HasOgg () && second.HasOgg (), 20000);
		QCOMPARE (SinkClients (Filter_), 2);
		QVERIFY (Filter_->GetPendingClients ().isEmpty ());
	}

	void lastClientLeavingBeforePlaying ()
	{
		Path_->GetSource ()->HoldPlaying (true);
		{
			StreamClient client { Port_ };
			QTRY_COMPARE (Filter_->GetPendingClients ().size (), 1);
			client.Leave ();
			QTRY_VERIFY (Filter_->GetServer ()->GetClientDescriptors ().isEmpty ());
		}
		// Not waited for: leaving has to have undone the wait already, or the later start of
		// playback would add a descriptor that is closed by then.
		QVERIFY (Filter_->GetPendingClients ().isEmpty ());
		QVERIFY (!Filter_->IsBranchLinked ());
		QCOMPARE (Path_->GetSource ()->Requested_.last (), SourceStateStopped);
		QCOMPARE (Path_->GetSource ()->GetState (), SourceStateStopped);

		// Playing later, for its own reasons, links nothing and adds nothing.
		Path_->GetSource ()->HoldPlaying (false);
		Path_->GetSource ()->SetState (SourceStatePlaying);
		WaitForPlaying ();
		QVERIFY (!Filter_->IsBranchLinked ());
		QCOMPARE (SinkClients (Filter_), 0);

		// The next listener starts afresh.
		StreamClient next { Port_ };
		QTRY_VERIFY_WITH_TIMEOUT (next.HasOgg (), 20000);
	}

	void removedClientIsNotReadded ()
	{
		StreamClient staying { Port_ };
		auto leaving = std::make_unique<StreamClient> (Port_);
		QTRY_VERIFY_WITH_TIMEOUT (staying.HasOgg () && leaving->HasOgg (), 20000);
		const auto before = Filter_->GetServer ()->GetClientDescriptors ();
		QCOMPARE (before.size (), 2);

		leaving->Leave ();
		QTRY_COMPARE (Filter_->GetServer ()->GetClientDescriptors ().size (), 1);
		const auto stayingFd = Filter_->GetServer ()->GetClientDescriptors ().first ();
		// The list order is not relied on: with 14 and 15 before and 15 staying, the first is not
		// the one that stays, so index 0 gives 14.
		const auto freed = before.at (before.at (0) == stayingFd ? 1 : 0);
		// The socket is gone and so is its descriptor.
		QTRY_VERIFY (fcntl (freed, F_GETFD) == -1);
		// Nothing of it is left in the sink (a closed descriptor put back there would be
		// dropped by the sink as broken).
		QTRY_COMPARE_WITH_TIMEOUT (SinkClients (Filter_), 1, 20000);

		// A socket stands on the freed number: the sink would write to it and read no end.
		int pair [2];
		QCOMPARE (socketpair (AF_UNIX, SOCK_STREAM, 0, pair), 0);
		// The lowest free number may be the freed one itself; mine is the other end.
		int mine = pair [1];
		// With freed as 14: a pair of 9 and 14 makes 9 mine; 14 and 15 needs nothing more, 15
		// being mine; 9 and 15 has 9 moved onto 14, and 15 is mine.
		if (pair [1] == freed)
			mine = pair [0];
		else if (pair [0] != freed)
		{
			QCOMPARE (dup2 (pair [0], freed), freed);
			::close (pair [0]);
		}

		// The sink drops all its clients, reporting each as removed, and the one that left.
		const auto sink = Filter_->GetBranch ().last ();
		g_signal_emit_by_name (sink, "clear");
		// The sink no longer has this descriptor, so the signal is sent by hand, as a late report
		// about a client that has left.
		g_signal_emit_by_name (sink, "client-removed", freed, 2);

		// The staying client is added again and starts over with the stream's headers;
		// a descriptor added with it would have had them as well by the time it has
		// further pages.
		const auto had = staying.Data_.size ();
		QTRY_VERIFY_WITH_TIMEOUT ([&]
				{
					// The byte 0x01 and "vorbis" open the Vorbis identification header. The search
					// starts at had, past the headers the client got when it joined.
					const auto pos = staying.Data_.indexOf ("\x01vorbis", had);
					return pos >= 0 && staying.Data_.size () > pos + 8192;
				} (), 30000);
		int unread = 0;
		// Bytes waiting at the other end would mean that the sink had written to the freed number.
		ioctl (mine, FIONREAD, &unread);
		QCOMPARE (unread, 0);
		QCOMPARE (SinkClients (Filter_), 1);
		::close (freed);
		::close (mine);
	}

	void slowClientIsDropped ()
	{
		// Asks for the stream with a small receive buffer and never reads.
		const int slow = ::socket (AF_INET, SOCK_STREAM, 0);
		QVERIFY (slow >= 0);
		// The checks below return from the test when they fail, so the socket is closed by a
		// guard.
		const auto closeSlow = qScopeGuard ([slow] { ::close (slow); });
		const int small = 4096;
		// Set before connect, since the receive window is settled as the connection is made.
		QCOMPARE (setsockopt (slow, SOL_SOCKET, SO_RCVBUF, &small, sizeof (small)), 0);
		sockaddr_in address {};
		address.sin_family = AF_INET;
		address.sin_port = htons (Port_);
		address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
		QCOMPARE (::connect (slow, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
		const QByteArray request { "GET / HTTP/1.0\r\n" };
		QCOMPARE (::send (slow, request.constData (), request.size (), 0), static_cast<ssize_t> (request.size ()));

		StreamClient reader { Port_ };
		QTRY_COMPARE_WITH_TIMEOUT (Filter_->GetServer ()->GetClientDescriptors ().size (), 2, 20000);
		QTRY_VERIFY_WITH_TIMEOUT (reader.HasOgg (), 20000);

		// A congested link: the kernel takes little more for it (else megabytes, minutes
		// of this stream, before the sink has to queue anything).
		sockaddr_in slowEnd {};
		socklen_t length = sizeof (slowEnd);
		QCOMPARE (getsockname (slow, reinterpret_cast<sockaddr*> (&slowEnd), &length), 0);
		for (const auto descriptor : Filter_->GetServer ()->GetClientDescriptors ())
		{
			sockaddr_in peer {};
			length = sizeof (peer);
			// The server's end of the slow connection is the one whose peer port is the slow
			// socket's own; both are in network byte order and compare as they are.
			if (getpeername (descriptor, reinterpret_cast<sockaddr*> (&peer), &length) == 0 &&
					peer.sin_port == slowEnd.sin_port)
				QCOMPARE (setsockopt (descriptor, SOL_SOCKET, SO_SNDBUF, &small, sizeof (small)), 0);
		}

		// The sink's queue for it stays bounded until it is dropped.
		const auto sink = Filter_->GetBranch ().last ();
		// Sampled at each turn of the wait, so the highest value is known even after the queue is
		// gone with the client.
		guint most = 0;
		const auto dropped = QTest::qWaitFor ([&]
				{
					guint queued = 0;
					g_object_get (sink, "buffers-queued", &queued, nullptr);
					most = std::max (most, queued);
					return Filter_->GetServer ()->GetClientDescriptors ().size () == 1;
				}, 60000);
		const auto& seen = QString { "at most %1 buffers queued" }.arg (most);
		QVERIFY2 (dropped, qPrintable (seen));
		QVERIFY2 (most <= MaxQueuedBuffers, qPrintable (seen));
		QCOMPARE (SinkClients (Filter_), 1);

		// Its connection is reset rather than left to drain.
		pollfd polled { slow, POLLIN, 0 };
		// Unread audio alone makes poll return 1 through POLLIN, so the error and hang-up bits are
		// tested; poll reports these unasked.
		QTRY_VERIFY_WITH_TIMEOUT (::poll (&polled, 1, 0) == 1 && (polled.revents & (POLLERR | POLLHUP)), 20000);

		// The reader goes on.
		const auto had = reader.Data_.size ();
		QTRY_VERIFY_WITH_TIMEOUT (reader.Data_.size () > had + 8192, 20000);
		QVERIFY (reader.IsConnected ());
		QVERIFY (Filter_->IsBranchLinked ());
	}

	void encoderErrorIsDropped_data ()
	{
		QTest::addColumn<int> ("element");
		QTest::addColumn<bool> ("hostSees");

		// The numbers are places in GetBranch: 0 queue, 1 converter, 2 encoder, 3 muxer, 4 sink.
		// Errors of the converter and the muxer are to reach the host; those of the other three
		// are held back by the filter.
		QTest::newRow ("queue") << 0 << false;
		QTest::newRow ("converter") << 1 << true;
		QTest::newRow ("encoder") << 2 << false;
		QTest::newRow ("muxer") << 3 << true;
		QTest::newRow ("sink") << 4 << false;
	}

	void encoderErrorIsDropped ()
	{
		QFETCH (int, element);
		QFETCH (bool, hostSees);

		// The branch posts on the pipeline's bus only while it is linked.
		StreamClient client { Port_ };
		QTRY_VERIFY_WITH_TIMEOUT (client.HasOgg (), 20000);

		const auto elem = Filter_->GetBranch ().at (element);
		Path_->PostError (elem, "broken");
		const auto& seen = Path_->HostErrors ();
		QCOMPARE (seen.contains (QString::fromUtf8 (GST_OBJECT_NAME (elem))), hostSees);
	}

	void emptyInstanceIdGivesUuidAndGroup ()
	{
		// An empty id makes the filter choose one: a UUID in braces, in lower case, which also
		// becomes its settings group.
		const auto element = Host_->AddEffect (EffectId, {});
		QVERIFY (element);
		const auto& id = QString::fromUtf8 (element->InstanceId ());
		QVERIFY2 (QRegularExpression { "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$" }
				.match (id).hasMatch (), qPrintable (id));

		const auto configurator = dynamic_cast<FilterConfigurator*> (element->GetConfigurator ());
		const auto manager = configurator->GetSettingsManager ();
		QCOMPARE (manager->GetSettings ()->group (), id);
		// The description's defaults.
		QCOMPARE (manager->property ("Address").toString (), QString { "127.0.0.1" });

		manager->setProperty ("EncQuality", 0.7);
		// Written out first, because the value is read back through another handle on the store.
		manager->FlushPendingWrites ();
		const auto& store = Util::OpenSettingsStore (QCoreApplication::organizationName (),
				FilterSettingsManager::GetStoreName ());
		QCOMPARE (store->fileName ().section ('/', -1), QString { "Velnor_SORNEL_Effects.conf" });
		QCOMPARE (store->value (id + "/EncQuality").toDouble (), 0.7);
	}

	void twoInstancesKeepTheirPorts ()
	{
		const auto otherPort = FreePort ();
		const auto other = Add ("{other}", otherPort);
		QVERIFY (other);
		QCOMPARE (Filter_->GetServer ()->GetServerPort (), Port_);

		const auto& store = Util::OpenSettingsStore (QCoreApplication::organizationName (),
				FilterSettingsManager::GetStoreName ());
		// Braces with int turn the 16-bit port into the type that toInt gives; QCOMPARE takes two
		// values of one type.
		QCOMPARE (store->value ("{filter-test}/Port").toInt (), int { Port_ });
		QCOMPARE (store->value ("{other}/Port").toInt (), int { otherPort });

		StreamClient one { Port_ };
		StreamClient two { otherPort };
		QTRY_VERIFY_WITH_TIMEOUT (one.HasOgg () && two.HasOgg (), 20000);
	}

	void newPortMovesTheListener ()
	{
		const auto manager = dynamic_cast<FilterConfigurator*> (Filter_->GetConfigurator ())->GetSettingsManager ();
		const auto next = FreePort ();
		manager->setProperty ("Port", next);
		QTRY_COMPARE (Filter_->GetServer ()->GetServerPort (), next);

		QTcpSocket old;
		old.connectToHost (QHostAddress::LocalHost, Port_);
		QVERIFY (!old.waitForConnected (10000));
		StreamClient client { next };
		QTRY_VERIFY_WITH_TIMEOUT (client.HasOgg (), 20000);
	}

	void dialogOffersTheMachinesAddresses ()
	{
		Filter_->GetConfigurator ()->OpenDialog ();
		QComboBox *box = nullptr;
		// Looks through the windows again on each try, as the dialog may take a moment to show;
		// the box found is kept for the checks below.
		QTRY_VERIFY ((box = [] () -> QComboBox*
				{
					for (const auto widget : QApplication::topLevelWidgets ())
						if (const auto found = widget->findChild<QComboBox*> ("Address"); found && widget->isVisible ())
							return found;
					return nullptr;
				} ()));

		QStringList offered;
		for (int i = 0; i < box->count (); ++i)
			offered << box->itemText (i);
		QStringList expected;
		for (const auto& address : Util::GetAllAddresses ())
			expected << address.toString ();
		QCOMPARE (offered, expected);
		QVERIFY (offered.contains ("127.0.0.1"));
		QCOMPARE (box->currentText (), QString { "127.0.0.1" });
		TestSupport::LookAt (box->window ());
		box->window ()->close ();
	}
};

QTEST_MAIN (FilterTest)
#include "filtertest.moc"
