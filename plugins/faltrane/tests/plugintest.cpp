/*
 * Checks the plugin's identity, the API level exported by the built library, and that Init and
 * Release install and remove the crash handler. Each case needing an application creates its own
 * App, because the command line decides whether the handler is installed. The outcome is read both
 * from CrashHandler and from the SIGSEGV action the system reports.
 */
#include <QtTest>
#include <csignal>
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibrary>
#include <QPixmap>
#include <tests/support/childprocess.h>
#include <tests/support/core/fakecoreproxy.h>
#include <crashhandler.h>
#include <plugin.h>

namespace Velnor::Faltrane
{
	namespace
	{
		/** An application of its own per case, with the given arguments. */
		class App
		{
			// The order of the fields matters: Argv_ points into Storage_, and QApplication keeps
			// a reference to Argc_ and uses the argument array, so all three must be built before
			// App_ and outlive it.
			QByteArrayList Storage_;
			std::vector<char*> Argv_;
			int Argc_;
			QApplication App_;

			static std::vector<char*> MakeArgv (QByteArrayList& storage)
			{
				std::vector<char*> result;
				// By reference, so that the pointers lead into the stored arrays and not into
				// temporary copies.
				for (auto& arg : storage)
					result.push_back (arg.data ());
				// Ends the array as for main (); Argc_ comes from Storage_ and does not count it.
				result.push_back (nullptr);
				return result;
			}
		public:
			explicit App (const QByteArrayList& args)
			: Storage_ { QByteArrayList { "faltrane-test" } + args }
			, Argv_ { MakeArgv (Storage_) }
			, Argc_ { Storage_.size () }
			, App_ { Argc_, Argv_.data () }
			{
			}
		};

		bool HandlerIsOurs ()
		{
			// A null new action makes the call a mere query.
			struct sigaction action {};
			sigaction (SIGSEGV, nullptr, &action);
			return (action.sa_flags & SA_SIGINFO) && action.sa_handler != SIG_DFL;
		}
	}

	class PluginTest : public QObject
	{
		Q_OBJECT
	private slots:
		void identity ()
		{
			App app { {} };
			// As the program sets it up.
			QDir::addSearchPath ("vnicons", ":/");
			Plugin plugin;
			QCOMPARE (plugin.GetUniqueID (), QByteArray { "org.Velnor.Faltrane" });
			QCOMPARE (plugin.GetName (), QString { "Faltrane" });
			QCOMPARE (plugin.GetInfo (), QString { "Crash handler" });
			QVERIFY (plugin.GetProvidedFeatures ().isEmpty ());
			QVERIFY (plugin.GetRequiredFeatures ().isEmpty ());
			QVERIFY (!plugin.GetIcon ().pixmap (32, 32).isNull ());
		}

		void libraryExportsItsLevel ()
		{
			QLibrary library { Velnor::ModuleFile ("velnor_faltrane") };
			// resolve () gives null if the symbol is not found, hence the check before the call.
			const auto levels = reinterpret_cast<quint64 (*) ()> (library.resolve ("GetAPILevels"));
			QVERIFY2 (levels, qPrintable (library.errorString ()));
			QCOMPARE (levels (), quint64 { 20 });
		}

		void initInstallsAndReleaseRemoves_data ()
		{
			QTest::addColumn<QByteArrayList> ("args");
			QTest::addColumn<bool> ("installed");

			QTest::newRow ("plain") << QByteArrayList { "--nolog" } << true;
			QTest::newRow ("-nofaltrane") << QByteArrayList { "--nolog", "-nofaltrane" } << false;
			// This row and the next expect an installed handler: similar arguments must not switch
			// it off.
			QTest::newRow ("-nofaltrane is case-sensitive") << QByteArrayList { "-NoFaltrane" } << true;
			QTest::newRow ("-nofaltrane is a whole argument") << QByteArrayList { "-nofaltrane=1" } << true;
		}

		void initInstallsAndReleaseRemoves ()
		{
			QFETCH (QByteArrayList, args);
			QFETCH (bool, installed);

			App app { args };
			Plugin plugin;
			plugin.Init (TestSupport::FakeCoreProxy::Make ());
			QCOMPARE (CrashHandler::IsInstalled (), installed);
			QCOMPARE (HandlerIsOurs (), installed);
			// Also runs where nothing was installed, so Release has to cope with that too.
			plugin.Release ();
			QVERIFY (!CrashHandler::IsInstalled ());
			QVERIFY (!HandlerIsOurs ());
		}
	};
}

// Creates no application, as a second one beside App is not allowed.
QTEST_APPLESS_MAIN (Velnor::Faltrane::PluginTest)
#include "plugintest.moc"
