#include <QtTest>
#include <QPluginLoader>
#include <core.h>
#include <tests/support/childprocess.h>
#include <tests/support/modulesincore.h>

using namespace Velnor;

/** The plug-in's library and the fixture media player, loaded by the core's plug-in manager. */
class CorrinCoreTest : public QObject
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
		Modules_.Load ({ "velnor_fixture_sornelhost", "velnor_sornel_corrin" });
		Host_ = Modules_.Plugin ("org.Velnor.Fixture.SornelHost");
		QVERIFY (Host_);
	}

	void cleanupTestCase ()
	{
		Modules_.Release ();
	}

	void metadata ()
	{
		const auto& meta = QPluginLoader { ModuleFile ("velnor_sornel_corrin") }.metaData ();
		QCOMPARE (meta.value ("IID").toString (), QString { "org.Velnor.SORNEL.CorRin" });
		QCOMPARE (meta.value ("className").toString (), QString { "Plugin" });
		QVERIFY (Modules_.Plugin ("org.Velnor.SORNEL.Corrin"));
	}

	void hostAdoptsAndPlaysTheEqualizer ()
	{
		QCOMPARE (Call<QStringList> ("AdoptedWithProxy"), QStringList { "org.Velnor.SORNEL.Corrin" });
		QCOMPARE (Call<QStringList> ("EffectIds"), QStringList { "org.Velnor.SORNEL.Corrin.10Band" });

		QString id;
		QVERIFY (QMetaObject::invokeMethod (Host_, "AddEffectByName", Qt::DirectConnection,
				Q_RETURN_ARG (QString, id),
				Q_ARG (QString, "org.Velnor.SORNEL.Corrin.10Band"), Q_ARG (QString, "{ignored}")));
		QCOMPARE (id, QString { "org.Velnor.SORNEL.Corrin.10Band" });

		QMetaObject::invokeMethod (Host_, "SetSourceState", Qt::DirectConnection, Q_ARG (QString, id), Q_ARG (int, 4));
		const auto played = [this, &id]
		{
			qint64 buffers = 0;
			QMetaObject::invokeMethod (Host_, "BuffersPlayed", Qt::DirectConnection,
					Q_RETURN_ARG (qint64, buffers), Q_ARG (QString, id));
			return buffers;
		};
		QTRY_VERIFY_WITH_TIMEOUT (played () > 10, 60000);
	}
};

QTEST_MAIN (CorrinCoreTest)
#include "coretest.moc"
