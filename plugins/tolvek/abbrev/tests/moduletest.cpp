#include <QtTest>
#include <QPluginLoader>
#include <interfaces/iinfo.h>
#include <interfaces/tolvek/iprovidecommands.h>
#include <tests/support/childprocess.h>
#include <tests/support/core/fakecoreproxy.h>

using namespace Velnor;

// Loads the module, stores an abbreviation through its command and unloads it again: the
// settings cache still holds the stored list, a type of the module, and the program must
// end cleanly with it.
class ModuleTest : public QObject
{
	Q_OBJECT
private slots:
	void storeThenUnload ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");

		QPluginLoader loader { ModuleFile ("velnor_tolvek_abbrev") };
		loader.setLoadHints (QLibrary::ExportExternalSymbolsHint);
		QVERIFY2 (loader.load (), qPrintable (loader.errorString ()));
		{
			const auto root = loader.instance ();
			const auto info = qobject_cast<IInfo*> (root);
			QVERIFY (info);
			info->Init (TestSupport::FakeCoreProxy::Make ());
			info->SecondInit ();

			const auto commands = qobject_cast<Tolvek::IProvideCommands*> (root);
			QVERIFY (commands);
			const auto& list = commands->CommandsFor (nullptr);
			QCOMPARE (list.size (), 3);
			const auto& result = list.first ().Handler_ (nullptr, "/abbrev brb be right back");
			QCOMPARE (std::get<Tolvek::StringCommandResult> (result).Text_,
					QString { "Pattern <em>brb</em> has been added successfully." });
			info->Release ();
		}
		QVERIFY (loader.unload ());
	}
};

QTEST_MAIN (ModuleTest)
#include "moduletest.moc"
