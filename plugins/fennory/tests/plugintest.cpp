/*
 * Drives the plug-in through its settings, as a user would, and watches the server it owns. Before
 * each test init stores a loopback address and creates the plug-in, and cleanup releases it and
 * clears the store. The tests then switch EnableServer or edit the address list and check which
 * server object exists, which ports it has and what real clients get from them. Stored addresses
 * have to be written before the plug-in is created and initialised.
 */
#include <QtTest>
#include <QElapsedTimer>
#include <QSettings>
#include <QLabel>
#include <tests/support/lookat.h>
#include <xsd/xmlsettingsdialog.h>
#include <tests/support/httpclient.h>
#include <QTcpServer>
#include <util/xsd/addressesmodelmanager.h>
#include "plugin.h"
#include "server.h"
#include "xmlsettingsmanager.h"

using namespace Velnor::Fennory;
using namespace Velnor::TestSupport;
using Velnor::Util::AddrList_t;

class PluginTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<Plugin> Plugin_;

	// QSettings writes a custom type through its registered stream operators, so both
	// registrations come before setValue.
	void StoreAddresses (const AddrList_t& addresses)
	{
		Velnor::Util::RegisterAddrListType ();
		Velnor::Util::AddressesModelManager::RegisterTypes ();
		QSettings settings { QCoreApplication::organizationName (),
				Velnor::Util::NamedSettingsManager::GetStoreName ("Fennory") };
		settings.setValue ("ListenAddresses", QVariant::fromValue (addresses));
	}

	// Gives 0 both without a server and with a server that could bind nothing; otherwise the first
	// bound port, which is the real one even when the list says 0.
	quint16 Port () const
	{
		const auto& server = Plugin_->GetServer ();
		return server && !server->GetPorts ().isEmpty () ? server->GetPorts ().first () : 0;
	}

	// Listening without a port number makes the system choose one. The probe closes when the
	// function returns, which releases the port for the server to bind.
	static quint16 FreePort ()
	{
		QTcpServer probe;
		probe.listen (QHostAddress::LocalHost);
		return probe.serverPort ();
	}

	// With VELNOR_LOOK_SECONDS set, shows the settings page as the settings dashboard does.
	static void LookAtPage (Velnor::Util::XmlSettingsDialog& dialog)
	{
		dialog.resize (700, 420);
		Velnor::TestSupport::LookAt (&dialog);
	}

	// The answer to this request is a directory listing, which needs events served on the test's
	// own thread for its icons, so the blocking exchange is not called directly.
	QByteArray Fetch (quint16 port)
	{
		return RunAside ([port] { return Exchange (port, "GET / HTTP/1.1\r\n\r\n"); });
	}
private slots:
	void init ()
	{
		// Port 0 lets the system pick, so a run does not depend on a fixed port being free.
		StoreAddresses ({ { "127.0.0.1", "0" } });
		Plugin_ = std::make_unique<Plugin> ();
		Plugin_->Init ({});
	}

	void cleanup ()
	{
		// The store is cleared after the plug-in is gone, so nothing one test has set reaches the
		// init of the next.
		Plugin_->Release ();
		Plugin_.reset ();
		QSettings { QCoreApplication::organizationName (),
				Velnor::Util::NamedSettingsManager::GetStoreName ("Fennory") }.clear ();
	}

	void offByDefault ()
	{
		QVERIFY (!Plugin_->GetServer ());
		QCOMPARE (Plugin_->GetSettingsManager ()->property ("EnableServer"), QVariant { false });
		QCOMPARE (Plugin_->GetUniqueID (), QByteArray { "org.Velnor.Fennory" });

		const auto& dialog = Plugin_->GetSettingsDialog ();
		QVERIFY (dialog);
		QCOMPARE (Plugin_->GetSettingsDialog (), dialog);
		QVERIFY (dialog->GetXml ().contains ("AddressesDataView"));

		// An edit while off opens nothing.
		Plugin_->GetAddressesManager ()->addRequested ("AddressesDataView", { "127.0.0.1", FreePort () });
		// The address stored by init plus the one just added.
		QCOMPARE (Plugin_->GetAddressesManager ()->GetAddresses ().size (), 2);
		QVERIFY (!Plugin_->GetServer ());
	}

	// Under the address list the page tells where the home directory is served, or that it is not.
	void servedAtShown ()
	{
		const auto dialog = Plugin_->GetSettingsDialog ();
		const auto label = dialog->findChild<QLabel*> ("ServedAtLabel");
		QVERIFY (label);
		QCOMPARE (label->text (), QString { "The server is off." });
		LookAtPage (*dialog);

		const auto settings = Plugin_->GetSettingsManager ();
		settings->setProperty ("EnableServer", true);
		// The port is read only after the switch: the configured one is 0, and the bound one
		// exists only while the server does.
		const auto& url = QString { "http://127.0.0.1:%1/" }.arg (Port ());
		QVERIFY2 (label->text ().contains ("The home directory is served at:"), qPrintable (label->text ()));
		QVERIFY2 (label->text ().contains ("<a href=\"" + url + "\">" + url + "</a>"), qPrintable (label->text ()));
		LookAtPage (*dialog);

		settings->setProperty ("EnableServer", false);
		QCOMPARE (label->text (), QString { "The server is off." });
	}

	void toggledWithClients ()
	{
		const auto settings = Plugin_->GetSettingsManager ();
		settings->setProperty ("EnableServer", true);
		// A weak pointer lets the test ask about the server without keeping it alive past the
		// switch-off.
		const std::weak_ptr<Server> server = Plugin_->GetServer ();
		QVERIFY (server.lock ());
		const auto port = Port ();
		QVERIFY (ParseResponse (Fetch (port)).StatusLine_ == "HTTP/1.1 200 OK");

		// Setting the value it already has must keep the same server object, so connected clients
		// are not dropped.
		settings->setProperty ("EnableServer", true);
		QCOMPARE (Plugin_->GetServer (), server.lock ());

		// The fetch's connection is gone first, so the one counted next is the client's.
		QTRY_COMPARE (server.lock ()->GetOpenConnections (), 0);
		// The request lacks its closing blank line, so the server keeps the connection open
		// waiting for more. The client's own limit of 10 s lies above the 5 s checked below, so
		// the client giving up cannot pass for the server closing.
		ExchangeOptions silent;
		silent.TimeoutMs_ = 10000;
		auto client = std::async (std::launch::async, [&] { return Exchange (port, "GET / HTTP/1.1\r\n", silent); });
		QTRY_COMPARE (server.lock ()->GetOpenConnections (), 1);

		QElapsedTimer timer;
		timer.start ();
		settings->setProperty ("EnableServer", false);
		QVERIFY (!Plugin_->GetServer ());
		QVERIFY (IsClosed (client.get ()));
		QVERIFY (timer.elapsed () < 5000);
		QCOMPARE (Fetch (port), QByteArray { "connect failed" });

		settings->setProperty ("EnableServer", true);
		QVERIFY (Plugin_->GetServer ());
		// The port is asked for again because the new server binds port 0 afresh and may get
		// another number.
		QVERIFY (Fetch (Port ()).startsWith ("HTTP/1.1 200 OK"));
	}

	void addressesEditedWhileServing ()
	{
		const auto settings = Plugin_->GetSettingsManager ();
		settings->setProperty ("EnableServer", true);
		const std::weak_ptr<Server> oldServer = Plugin_->GetServer ();
		const auto oldPort = Port ();

		ExchangeOptions silent;
		silent.TimeoutMs_ = 10000;
		auto client = std::async (std::launch::async, [&] { return Exchange (oldPort, "GET / HTTP/1.1\r\n", silent); });
		QTRY_COMPARE (oldServer.lock ()->GetOpenConnections (), 1);

		const auto newPort = FreePort ();
		QElapsedTimer timer;
		timer.start ();
		Plugin_->GetAddressesManager ()->addRequested ("AddressesDataView", { "127.0.0.1", newPort });
		// The exchange of servers happens inside the call and takes at least 100 ms with a client
		// connected. When it returns the new server is in place, so the checks below need no
		// waiting.
		QVERIFY (timer.elapsed () >= 100);

		QVERIFY (Plugin_->GetServer () && oldServer.expired ());
		const auto& ports = Plugin_->GetServer ()->GetPorts ();
		// Ports follow the order of the address list: the entry with port 0 first, then the added
		// one.
		QCOMPARE (ports.size (), 2);
		QCOMPARE (ports.at (1), newPort);
		QVERIFY (IsClosed (client.get ()));
		for (const auto port : ports)
			QVERIFY (Fetch (port).startsWith ("HTTP/1.1 200 OK"));

		const auto model = Plugin_->GetAddressesManager ()->GetModel ();
		// Removing the first row leaves only the added address, and the change must reach both the
		// running server and the ListenAddresses property, where the port is text.
		Plugin_->GetAddressesManager ()->removeRequested ("AddressesDataView", { model->index (0, 0) });
		QCOMPARE (Plugin_->GetServer ()->GetPorts (), QList<quint16> { newPort });
		QCOMPARE (settings->property ("ListenAddresses").value<AddrList_t> (),
				(AddrList_t { { "127.0.0.1", QString::number (newPort) } }));
		QVERIFY (Fetch (newPort).startsWith ("HTTP/1.1 200 OK"));
	}

	void nothingBindable ()
	{
		// The list is read from the store, so the plug-in made by init is replaced by one created
		// after the new list is written. The address is from a block reserved for documentation,
		// which no interface should carry, so binding fails.
		Plugin_->Release ();
		StoreAddresses ({ { "203.0.113.7", "14801" } });
		Plugin_ = std::make_unique<Plugin> ();
		Plugin_->Init ({});

		const auto settings = Plugin_->GetSettingsManager ();
		// Has to be announced before the switch; the test also fails if the warning does not come.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "error binding" });
		settings->setProperty ("EnableServer", true);
		// A server that bound nothing still exists, with an empty port list.
		QVERIFY (Plugin_->GetServer ());
		QVERIFY (Plugin_->GetServer ()->GetPorts ().isEmpty ());
	}
};

QTEST_MAIN (PluginTest)
#include "plugintest.moc"
