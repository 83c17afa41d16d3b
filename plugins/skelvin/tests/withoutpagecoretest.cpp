// The built plug-in in the real core with a settings description that lacks its page (this
// program's own resources come before the module's): its Init fails and the core drops it.
#include <QtTest>
#include <core.h>
#include <interfaces/iinfo.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/runincore.h>

using namespace Velnor;

class WithoutPageCoreTest : public QObject
{
	Q_OBJECT
public:
	explicit WithoutPageCoreTest (TestSupport::RecordingNotificationConsumer*)
	{
	}
private slots:
	void pluginDropped ()
	{
		QFile description { ":/skelvinsettings.xml" };
		QVERIFY (description.open (QIODevice::ReadOnly));
		QVERIFY (!description.readAll ().contains ("AcceptLangWidget"));

		const auto pm = Core::Instance ().GetPluginManager ();
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 60000));
		QVERIFY (!pm->GetPluginByID ("org.Velnor.Skelvin"));
		QStringList loaded;
		for (const auto object : Core::Instance ().GetPluginManager ()->GetAllPlugins ())
			if (const auto info = qobject_cast<IInfo*> (object))
				loaded << info->GetUniqueID ();
		QVERIFY2 (!loaded.contains ("org.Velnor.Skelvin"), qPrintable (loaded.join (", ")));
	}
};

int main (int argc, char **argv)
{
	return Velnor::TestSupport::RunInCore<WithoutPageCoreTest> (argc, argv, { "velnor_skelvin" });
}

#include "withoutpagecoretest.moc"
