// Built twice: VOSSIC_BAD_VERSION loads the plug-in built against a libotr version the
// library rejects; otherwise the OTR directory cannot be made.
#include <QtTest>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/childprocess.h>
extern "C"
{
#include <libotr/proto.h>
}

using namespace Velnor;

/** The OTR plug-in in the core when it cannot work: the program goes on without it. */
class VossicCoreEdgesTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<PluginManager> PM_;
	QObject *Host_ = nullptr;

	QStringList Call (const char *name, const QString& arg)
	{
		QStringList result;
		QMetaObject::invokeMethod (Host_, name, Qt::DirectConnection,
				Q_RETURN_ARG (QStringList, result), Q_ARG (QString, arg), Q_ARG (bool, false));
		return result;
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		qDebug () << "libotr" << otrl_version ();
#ifdef VOSSIC_BAD_VERSION
		const auto module = ModuleFile ("velnor_fixture_tolvekvossic_badversion");
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "rejects the version 5.0.0" });
#else
		// A regular file where the OTR directory's parent should be (holds for root too).
		QVERIFY (QDir::home ().mkpath (".velnor"));
		QFile blocker { QDir::home ().filePath (".velnor/tolvek") };
		QVERIFY (blocker.open (QIODevice::WriteOnly));
		blocker.close ();
		const auto module = ModuleFile ("velnor_tolvek_vossic");
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot start OTR" });
#endif

		Core::Instance ();
		PM_ = std::make_unique<PluginManager> (Core::Instance (), QStringList {}, nullptr);
		PM_->CreateLoaders ({ ModuleFile ("velnor_fixture_tolvekhost"), module });
		PM_->Init (false);
		Host_ = PM_->GetPluginByID ("org.Velnor.Fixture.TolvekHost");
		QVERIFY (Host_);
	}

	void cleanupTestCase ()
	{
		if (PM_)
			PM_->Release ();
		PM_.reset ();
		Core::Instance ().Release ();
	}

	void theHostGoesOn ()
	{
		QStringList added;
		QMetaObject::invokeMethod (Host_, "AddedIds", Qt::DirectConnection, Q_RETURN_ARG (QStringList, added));
#ifdef VOSSIC_BAD_VERSION
		QVERIFY (!PM_->GetPluginByID ("org.Velnor.Tolvek.Vossic"));
		QCOMPARE (added, QStringList {});
#else
		QCOMPARE (added, QStringList { "org.Velnor.Tolvek.Vossic" });
#endif

		// Every hook passes the chat through unchanged.
		const auto before = Call ("Sent", "alice@example.net").size ();
		QVERIFY (QMetaObject::invokeMethod (Host_, "Type", Qt::DirectConnection,
				Q_ARG (QString, "bob@example.org"), Q_ARG (QString, "plain"), Q_ARG (bool, false)));
		QVERIFY (QMetaObject::invokeMethod (Host_, "Receive", Qt::DirectConnection,
				Q_ARG (QString, "bob@example.org"), Q_ARG (QString, "?OTRv23?")));
		QCOMPARE (Call ("Sent", "alice@example.net").mid (before), QStringList { "plain" });
		const auto shown = Call ("Shown", "bob@example.org");
		QVERIFY2 (shown.contains ("> plain") && shown.contains ("< ?OTRv23?"), qPrintable (shown.join ('\n')));
	}
};

QTEST_MAIN (VossicCoreEdgesTest)
#include "coreedgestest.moc"
