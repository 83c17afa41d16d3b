/*
 * Checks the built plug-in library as the core loads it, beside a fixture library with the player:
 * first that the player adopted it and lists its effect, then that an effect added by name streams
 * to a client. The player is known only as a QObject, so calls go through its meta-object by name.
 */
#include <QtTest>
#include <QTcpSocket>
#include <core.h>
#include <tests/support/childprocess.h>
#include <tests/support/modulesincore.h>
#include <util/util/settingsstorefile.h>
#include "streamclient.h"

using namespace Velnor;

/** The plug-in's library and the fixture media player, loaded by the core's plug-in
 * manager; the player is driven by its invokable members.
 */
class PravelCoreTest : public QObject
{
	Q_OBJECT

	TestSupport::ModulesInCore Modules_;
	QObject *Host_ = nullptr;

	template<typename T>
	T Call (const char *name)
	{
		return TestSupport::CallByName<T> (Host_, name);
	}
private slots:
	void initTestCase ()
	{
		Modules_.Load ({ "velnor_fixture_sornelhost", "velnor_sornel_pravel" });
		Host_ = Modules_.Plugin ("org.Velnor.Fixture.SornelHost");
		QVERIFY (Host_);
	}

	void cleanupTestCase ()
	{
		Modules_.Release ();
	}

	void hostAdoptsTheFilterPlugin ()
	{
		QCOMPARE (Call<QStringList> ("AdoptedWithProxy"), QStringList { "org.Velnor.SORNEL.Pravel" });
		QCOMPARE (Call<QStringList> ("EffectIds"), QStringList { "org.Velnor.SORNEL.Pravel.Filter" });
	}

	void streamsFromTheLoadedLibrary ()
	{
		const auto port = FreePort ();
		{
			const auto& store = Util::OpenSettingsStore ("Morvane", "Velnor_SORNEL_Effects");
			store->setValue ("{core}/Port", port);
		}

		QString id;
		// A direct call runs in this thread, so id is filled in when it returns.
		QVERIFY (QMetaObject::invokeMethod (Host_, "AddEffectByName", Qt::DirectConnection,
				Q_RETURN_ARG (QString, id),
				Q_ARG (QString, "org.Velnor.SORNEL.Pravel.Filter"), Q_ARG (QString, "{core}")));
		QCOMPARE (id, QString { "{core}" });

		// No filter object is at hand to ask for its port, so a fresh socket tries it until
		// something listens there.
		QTRY_VERIFY_WITH_TIMEOUT ([port]
				{
					QTcpSocket probe;
					probe.connectToHost (QHostAddress::LocalHost, port);
					return probe.waitForConnected (1000);
				} (), 20000);

		SORNEL::Pravel::StreamClient client { port };
		QTRY_VERIFY_WITH_TIMEOUT (client.HasOgg (), 20000);
		client.Leave ();
	}
};

QTEST_MAIN (PravelCoreTest)
#include "coretest.moc"
