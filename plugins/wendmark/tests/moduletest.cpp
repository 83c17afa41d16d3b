#include <QtTest>
#include <QPluginLoader>
#include <interfaces/iinfo.h>
#include <interfaces/ispellcheckprovider.h>
#include <tests/support/childprocess.h>
#include <tests/support/core/fakecoreproxy.h>

using namespace Velnor;

// Loads the module, learns a word through a checker and unloads it again: the settings
// cache still holds the learnt words then, and the program must end cleanly with them.
class ModuleTest : public QObject
{
	Q_OBJECT
private slots:
	void learnThenUnload ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");

		QPluginLoader loader { Velnor::ModuleFile ("velnor_wendmark") };
		loader.setLoadHints (QLibrary::ExportExternalSymbolsHint);
		QVERIFY2 (loader.load (), qPrintable (loader.errorString ()));

		{
			const auto proxy = TestSupport::FakeCoreProxy::Make ();
			const auto root = loader.instance ();
			QVERIFY (root);
			const auto info = qobject_cast<IInfo*> (root);
			QVERIFY (info);
			info->Init (proxy);
			info->SecondInit ();

			const auto provider = qobject_cast<ISpellCheckProvider*> (root);
			QVERIFY (provider);
			const auto checker = provider->CreateSpellChecker ();
			QVERIFY (checker);
			checker->LearnWord ("Wendmarkish");
			QVERIFY (checker->IsCorrect ("Wendmarkish"));
			QVERIFY (provider->CreateSpellChecker ()->IsCorrect ("Wendmarkish"));

			info->Release ();
		}
		QVERIFY (loader.unload ());
	}
};

QTEST_MAIN (ModuleTest)
#include "moduletest.moc"
