#include <QtTest>
#include <QDir>
#include <QSettings>
#include <tests/support/childprocess.h>
#include <tests/support/httpclient.h>
#include <util/network/addresses.h>
#include <util/xsd/addressesmodelmanager.h>

using namespace Velnor::TestSupport;

// The plug-in loaded by the program itself, its server turned on in the stored settings.
class ProgramTest : public QObject
{
	Q_OBJECT

	Velnor::Sandbox Sandbox_;
private slots:
	void servesInTheProgram ()
	{
		QVERIFY (!Sandbox_.InstallProgram ({ "velnor_fennory" }).isEmpty ());
		const auto port = Velnor::FreePort ();
		QVERIFY (port);

		Velnor::Util::RegisterAddrListType ();
		Velnor::Util::AddressesModelManager::RegisterTypes ();
		{
			QSettings settings { Sandbox_.SettingsFile ("Fennory"), QSettings::IniFormat };
			settings.setValue ("EnableServer", true);
			settings.setValue ("ListenAddresses",
					QVariant::fromValue (Velnor::Util::AddrList_t { { "127.0.0.1", QString::number (port) } }));
		}
		QFile secret { Sandbox_.Home () + "/.velnor/core/cookies.txt" };
		QVERIFY (QDir {}.mkpath (Sandbox_.Home () + "/.velnor/core"));
		QVERIFY (secret.open (QIODevice::WriteOnly));
		secret.write ("session=secret");
		secret.close ();

		const auto process = Sandbox_.Start ({ "--nolog" });
		QByteArray listing;
		QTRY_VERIFY_WITH_TIMEOUT ((listing = Exchange (port, "GET / HTTP/1.1\r\n\r\n")).startsWith ("HTTP/1.1 200 OK"), 60000);
		QVERIFY (listing.contains ("Listing of /"));
		QVERIFY (Exchange (port, "GET /.velnor/core/cookies.txt HTTP/1.1\r\n\r\n").startsWith ("HTTP/1.1 404 Not found"));

		// A client that half-closes, then resets during a file: the program goes on serving.
		QFile big { Sandbox_.Home () + "/big.bin" };
		QVERIFY (big.open (QIODevice::WriteOnly));
		big.write (QByteArray (4 * 1024 * 1024, 'x'));
		big.close ();
		ExchangeOptions rude;
		rude.ShutdownWrite_ = true;
		rude.ReceiveBuffer_ = 4096;
		rude.ResetAfter_ = 64 * 1024;
		for (int i = 0; i < 3; ++i)
			QVERIFY (Exchange (port, "GET /big.bin HTTP/1.1\r\n\r\n", rude).startsWith ("HTTP/1.1 200 OK"));
		QVERIFY (Exchange (port, "GET / HTTP/1.1\r\n\r\n").contains ("Listing of /"));

		// The stored address list outlives the unloaded module in Qt's settings cache.
		QCOMPARE (Velnor::Terminate (*process), 0);
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
