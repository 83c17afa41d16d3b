// Built twice: VOSSIC_BAD_VERSION loads the plug-in built against a libotr version the
// library rejects; otherwise the OTR directory cannot be made.
#include <QtTest>
#include <tests/support/tolvek/hostincore.h>
extern "C"
{
#include <libotr/proto.h>
}

using namespace Velnor;

/** The OTR plug-in in the core when it cannot work: the program goes on without it. */
class VossicCoreEdgesTest : public QObject
{
	Q_OBJECT

	TestSupport::HostInCore Core_;
private slots:
	void initTestCase ()
	{
		qDebug () << "libotr" << otrl_version ();
#ifdef VOSSIC_BAD_VERSION
		const QString module { "velnor_fixture_tolvekvossic_badversion" };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "rejects the version 5.0.0" });
#else
		// A regular file where the OTR directory's parent should be (holds for root too).
		QVERIFY (QDir::home ().mkpath (".velnor"));
		QFile blocker { QDir::home ().filePath (".velnor/tolvek") };
		QVERIFY (blocker.open (QIODevice::WriteOnly));
		blocker.close ();
		const QString module { "velnor_tolvek_vossic" };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot start OTR" });
#endif

		Core_.Load ({ module });
		QVERIFY (Core_.Host ());
	}

	void cleanupTestCase ()
	{
		Core_.Release ();
	}

	void theHostGoesOn ()
	{
		const auto& added = Core_.AddedIds ();
#ifdef VOSSIC_BAD_VERSION
		QVERIFY (!Core_.Plugin ("org.Velnor.Tolvek.Vossic"));
		QCOMPARE (added, QStringList {});
#else
		QCOMPARE (added, QStringList { "org.Velnor.Tolvek.Vossic" });
#endif

		// Every hook passes the chat through unchanged.
		const auto before = Core_.Call ("Sent", "alice@example.net").size ();
		QVERIFY (Core_.Type ("bob@example.org", "plain"));
		QVERIFY (Core_.Receive ("bob@example.org", "?OTRv23?"));
		QCOMPARE (Core_.Call ("Sent", "alice@example.net").mid (before), QStringList { "plain" });
		const auto shown = Core_.Call ("Shown", "bob@example.org");
		QVERIFY2 (shown.contains ("> plain") && shown.contains ("< ?OTRv23?"), qPrintable (shown.join ('\n')));
	}
};

QTEST_MAIN (VossicCoreEdgesTest)
#include "coreedgestest.moc"
