#include <QtTest>
#include <QElapsedTimer>
#include <QSettings>
#include <xsd/xmlsettingsdialog.h>
#include "httpclient.h"
#include "listenaddresses.h"
#include "plugin.h"
#include "server.h"
#include "xmlsettingsmanager.h"

using namespace Velnor::Fennory;
using Velnor::Util::AddrList_t;

class PluginTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<Plugin> Plugin_;

	void StoreAddresses (const AddrList_t& addresses)
	{
		ListenAddresses::RegisterTypes ();
		QSettings settings { QCoreApplication::organizationName (),
				Velnor::Util::NamedSettingsManager::GetStoreName ("Fennory") };
		settings.setValue ("ListenAddresses", QVariant::fromValue (addresses));
	}

	quint16 Port () const
	{
		const auto& server = Plugin_->GetServer ();
		return server && !server->GetPorts ().isEmpty () ? server->GetPorts ().first () : 0;
	}

	QByteArray Fetch (quint16 port)
	{
		return RunAside ([port] { return Exchange (port, "GET / HTTP/1.1\r\n\r\n"); });
	}
private slots:
	void init ()
	{
		StoreAddresses ({ { "127.0.0.1", "0" } });
		Plugin_ = std::make_unique<Plugin> ();
		Plugin_->Init ({});
	}

	void cleanup ()
	{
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
		Plugin_->GetSettingsManager ()->setProperty ("ListenAddresses",
				QVariant::fromValue (AddrList_t { { "127.0.0.1", "0" }, { "127.0.0.1", "0" } }));
		QVERIFY (!Plugin_->GetServer ());
	}

	void toggledWithClients ()
	{
		const auto settings = Plugin_->GetSettingsManager ();
		settings->setProperty ("EnableServer", true);
		const std::weak_ptr<Server> server = Plugin_->GetServer ();
		QVERIFY (server.lock ());
		const auto port = Port ();
		QVERIFY (ParseResponse (Fetch (port)).StatusLine_ == "HTTP/1.1 200 OK");

		settings->setProperty ("EnableServer", true);
		QCOMPARE (Plugin_->GetServer (), server.lock ());

		ExchangeOptions silent;
		silent.TimeoutMs_ = 10000;
		auto client = std::async (std::launch::async, [&] { return Exchange (port, "GET / HTTP/1.1\r\n", silent); });
		QTRY_COMPARE (server.lock ()->GetOpenConnections (), 1);

		QElapsedTimer timer;
		timer.start ();
		settings->setProperty ("EnableServer", false);
		QVERIFY (!Plugin_->GetServer ());
		QCOMPARE (client.get (), QByteArray {});
		QVERIFY (timer.elapsed () < 5000);
		QCOMPARE (Fetch (port), QByteArray { "connect failed" });

		settings->setProperty ("EnableServer", true);
		QVERIFY (Plugin_->GetServer ());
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

		QElapsedTimer timer;
		timer.start ();
		settings->setProperty ("ListenAddresses",
				QVariant::fromValue (AddrList_t { { "127.0.0.1", "0" }, { "127.0.0.1", "0" } }));
		QVERIFY (timer.elapsed () >= 100);

		const auto newServer = Plugin_->GetServer ();
		QVERIFY (newServer && oldServer.expired ());
		QCOMPARE (newServer->GetPorts ().size (), 2);
		QCOMPARE (client.get (), QByteArray {});
		for (const auto port : newServer->GetPorts ())
			QVERIFY (Fetch (port).startsWith ("HTTP/1.1 200 OK"));
	}

	void editedFromThePage_data ()
	{
		QTest::addColumn<int> ("port");
		QTest::addColumn<bool> ("added");

		QTest::newRow ("lowest") << 1024 << true;
		QTest::newRow ("highest") << 65535 << true;
		QTest::newRow ("privileged") << 1023 << false;
		QTest::newRow ("too high") << 65536 << false;
		QTest::newRow ("negative") << -1 << false;
	}

	void editedFromThePage ()
	{
		QFETCH (int, port);
		QFETCH (bool, added);

		const auto& dialog = Plugin_->GetSettingsDialog ();
		Q_UNUSED (dialog)
		const auto addresses = Plugin_->findChild<ListenAddresses*> ();
		QVERIFY (addresses);
		QSignalSpy changed { addresses, &ListenAddresses::addressesChanged };

		addresses->addRequested ("AddressesDataView", { "127.0.0.1", port });
		const AddrList_t expected { { "127.0.0.1", "0" }, { "127.0.0.1", QString::number (port) } };
		QCOMPARE (addresses->GetAddresses (), added ? expected : expected.mid (0, 1));
		QCOMPARE (changed.size (), added ? 1 : 0);
		if (!added)
			return;

		const auto model = addresses->GetModel ();
		QCOMPARE (model->rowCount (), 2);
		addresses->removeRequested ("AddressesDataView", { model->index (0, 0) });
		QCOMPARE (addresses->GetAddresses (), expected.mid (1));
		QCOMPARE (Plugin_->GetSettingsManager ()->property ("ListenAddresses").value<AddrList_t> (), expected.mid (1));
		QCOMPARE (changed.size (), 2);
	}

	void nothingBindable ()
	{
		const auto settings = Plugin_->GetSettingsManager ();
		settings->setProperty ("ListenAddresses",
				QVariant::fromValue (AddrList_t { { "203.0.113.7", "14801" } }));
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "error binding" });
		settings->setProperty ("EnableServer", true);
		QVERIFY (Plugin_->GetServer ());
		QVERIFY (Plugin_->GetServer ()->GetPorts ().isEmpty ());
	}
};

QTEST_MAIN (PluginTest)
#include "plugintest.moc"
