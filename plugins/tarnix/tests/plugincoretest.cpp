// The identity-only plug-in in the real core: listed with its name and description, and
// nothing else of it anywhere.
#include <QtTest>
#include <core.h>
#include <interfaces/iactionsexporter.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihaveshortcuts.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/iinfo.h>
#include <interfaces/interfaceids.h>
#include <interfaces/iplugin2.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/runincore.h>

using namespace Velnor;

// Looks the plug-in up in a running core and checks both what it answers and which interfaces it
// lacks.
class PluginCoreTest : public QObject
{
	Q_OBJECT
public:
	explicit PluginCoreTest (TestSupport::RecordingNotificationConsumer*)
	{
	}
private slots:
	void tarnixOnlyNamesItself ()
	{
		const auto pm = Core::Instance ().GetPluginManager ();
		// The lookup below has to wait for the last init stage, which gets up to a minute.
		// qWaitFor keeps the event loop running meanwhile.
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 60000));
		const auto tarnix = pm->GetPluginByID ("org.Velnor.TARNIX");
		QVERIFY (tarnix);
		const auto info = qobject_cast<IInfo*> (tarnix);
		QCOMPARE (info->GetName (), QString { "TARNIX" });
		QCOMPARE (info->GetInfo (), QString { "Windows 7 integration layer." });
		// Casts by the interface's identifier string, a separate path from the typed qobject_cast
		// above.
		QVERIFY (tarnix->qt_metacast (VELNOR_IID_IINFO));
		QVERIFY (info->GetProvidedFeatures ().isEmpty ());
		QVERIFY (info->GetRequiredFeatures ().isEmpty ());
		// Nothing else: no tabs, settings, hooks or plug-in classes.
		QVERIFY (!qobject_cast<IHaveTabs*> (tarnix));
		QVERIFY (!qobject_cast<IHaveSettings*> (tarnix));
		QVERIFY (!qobject_cast<IPlugin2*> (tarnix));
		QVERIFY (!qobject_cast<IHaveShortcuts*> (tarnix));
		QVERIFY (!qobject_cast<IActionsExporter*> (tarnix));
		// Counting from methodOffset skips what QObject itself brings, such as deleteLater. Any
		// signal, slot or invokable method of the plug-in's own class fails the test with its
		// signature as the message.
		for (int i = tarnix->metaObject ()->methodOffset (); i < tarnix->metaObject ()->methodCount (); ++i)
			QFAIL (tarnix->metaObject ()->method (i).methodSignature ().constData ());
	}
};

int main (int argc, char **argv)
{
	return Velnor::TestSupport::RunInCore<PluginCoreTest> (argc, argv, { "velnor_tarnix" });
}

#include "plugincoretest.moc"
