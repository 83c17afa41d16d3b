/*
 * Runs the plug-in manager on small fixture libraries and in-process fakes, and checks loading,
 * both init stages, the list model, release and injection. The fixtures append entries such as
 * "org.Velnor.Fixture.Good:Init" to a property of the application object; tests drain that log and
 * compare positions in it to prove an order of calls. A typical test makes its own manager,
 * creates the loaders, calls Init or LoadPlugins, and calls Release after an Init. The store that
 * says which libraries may load is shared by the whole process, so a test that forbids one allows
 * it again before it ends.
 */
#include <sys/stat.h>
#include <QtTest>
#include <QThread>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <core.h>
#include <plugins/coreinstanceobject.h>
#include <pluginmanager/iplugincore.h>
#include <pluginmanager/pluginmanager.h>
#include <pluginmanager/checks.h>
#include <pluginmanager/sopluginloader.h>
#include <tests/support/core/fakehostplugin.h>
#include <tests/support/modalanswerer.h>

using namespace Velnor;

namespace
{
	QString Fixture (const QString& name)
	{
		// "good" becomes "/libvelnor_good.so" below the fixture directory. QStringLiteral needs
		// VELNOR_FIXTURE_DIR to be a string literal, not a variable.
		return QStringLiteral (VELNOR_FIXTURE_DIR) + "/libvelnor_" + name + ".so";
	}

	QStringList Fixtures (const QStringList& names)
	{
		QStringList result;
		for (const auto& name : names)
			result << Fixture (name);
		return result;
	}

	// Hands out the log and empties it, so that the next call returns only what was added in
	// between. The log is a property of qApp because the test and the loaded libraries can both
	// reach that object without sharing a symbol.
	QStringList TakeLog ()
	{
		const auto& log = qApp->property ("velnor.fixture.log").toStringList ();
		qApp->setProperty ("velnor.fixture.log", QStringList {});
		return log;
	}

	QString Id (const QString& name)
	{
		return "org.Velnor.Fixture." + name;
	}

	// Keeps the order of the list. The cast result is used unchecked, so every object passed in
	// must implement IInfo.
	QStringList Names (const QObjectList& objects)
	{
		QStringList result;
		for (const auto object : objects)
			result << qobject_cast<IInfo*> (object)->GetName ();
		return result;
	}

	// The "-pg" suffix makes this a store separate from the application's main settings. It comes
	// as a pointer because QSettings cannot be copied; when the last owner lets go, the destructor
	// writes pending changes to disk.
	std::shared_ptr<QSettings> LoadListStore ()
	{
		return std::make_shared<QSettings> (QCoreApplication::organizationName (),
				QCoreApplication::applicationName () + "-pg");
	}

	// The two groups add up to "Plugins/<path>/AllowLoad". The file has to exist, since
	// canonicalFilePath () is empty for a missing one and the value would end up under the wrong
	// key. The settings object dies on return, so the change is on disk by then.
	void SetAllowLoad (const QString& path, bool allow)
	{
		const auto settings = LoadListStore ();
		settings->beginGroup ("Plugins");
		settings->beginGroup (QFileInfo { path }.canonicalFilePath ());
		settings->setValue ("AllowLoad", allow);
	}

	/** The core as the plug-in manager sees it, recording what is asked of it.
	 */
	struct RecordingCore : IPluginCore
	{
		// One entry for each hook-up call, in call order, as "connect:Name" or "menu:Name".
		QStringList Calls_;

		// This getter, like the proxy, the shortcut manager and the settings call, passes on to
		// the real core, so plug-ins get working objects during their init.
		QObject* GetCoreObject () const override
		{
			return Core::Instance ().GetCoreObject ();
		}

		ICoreProxy_ptr MakeProxy () override
		{
			return Core::Instance ().MakeProxy ();
		}

		ShortcutManager* GetShortcutManager () const override
		{
			return Core::Instance ().GetShortcutManager ();
		}

		void OpenSettings (QObject *plugin) override
		{
			Core::Instance ().OpenSettings (plugin);
		}

		void SetupConnections (QObject *plugin) override
		{
			// Noted but not passed on, so nothing gets connected to the core. The plug-in must
			// implement IInfo, since the cast is not checked.
			Calls_ << "connect:" + qobject_cast<IInfo*> (plugin)->GetName ();
		}

		void AddToNewTabMenu (QObject *plugin) override
		{
			Calls_ << "menu:" + qobject_cast<IInfo*> (plugin)->GetName ();
		}
	};

	/** Runs the checks of the loading pass and the instance check.
	 */
	QString RunChecks (const QString& path)
	{
		const auto loader = std::make_shared<Loaders::SOPluginLoader> (path);
		try
		{
			// Each check throws Checks::Fail when it refuses the library, so the first failure
			// ends the run and supplies the one message returned; an empty string means that all
			// four passed. The order matters: the API level is compared before TryInstance (), so
			// no constructor of a library with another level is run.
			Checks::IsFile (loader);
			Checks::TryLoad (loader);
			Checks::APILevel (loader);
			Checks::TryInstance (loader);
		}
		catch (const Checks::Fail& fail)
		{
			return fail.Message_;
		}
		return {};
	}
}

class PluginManagerTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// QSettings finds its store by these names, so they are set before the core is touched.
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		Core::Instance ();
	}

	void cleanupTestCase ()
	{
		Core::Instance ().Release ();
	}

	// An empty message stands for a library that passes every check.
	void checks_data ()
	{
		QTest::addColumn<QString> ("name");
		QTest::addColumn<QString> ("message");

		const auto path = [] (const QString& name) { return Fixture (name); };
		QTest::newRow ("good") << "good" << QString {};
		// A directory whose name looks like a library. Its message carries the bare file name,
		// while the other rows expect the full path.
		QTest::newRow ("directory") << "dir"
				<< "Refusing to load plugin from libvelnor_dir.so because it's not a file.";
		QTest::newRow ("api level 19") << "api19"
				<< "Could not load plugin from " + path ("api19") + ": API level mismatch.";
		// A library that exports no level is refused with the same words as one that exports a
		// wrong level.
		QTest::newRow ("no api export") << "noapi"
				<< "Could not load plugin from " + path ("noapi") + ": API level mismatch.";
		QTest::newRow ("ctor throws std") << "throwstd"
				<< "Could not load plugin from " + path ("throwstd") +
						": failed to construct plugin instance with exception oops.";
		QTest::newRow ("ctor throws other") << "throwother"
				<< "Could not load plugin from " + path ("throwother") + ": failed to construct plugin instance.";
		QTest::newRow ("no IInfo") << "noiinfo"
				<< "Could not load plugin from " + path ("noiinfo") + ": unable to cast plugin instance to IInfo*.";
	}

	void checks ()
	{
		QFETCH (QString, name);
		QFETCH (QString, message);
		QCOMPARE (RunChecks (Fixture (name)), message);
	}

	void warningsNameTheFunction_data ()
	{
		QTest::addColumn<QString> ("name");
		QTest::addColumn<QString> ("warning");

		// QDebug puts quotes around a QString, so the expected warning needs them around the path.
		const auto quoted = [] (const QString& name) { return '"' + Fixture (name) + '"'; };
		// The warnings begin with the full signature of the function that prints them. Renaming a
		// check, or changing its namespace or parameter type, therefore changes the text expected
		// here.
		QTest::newRow ("api level") << "api19"
				<< "void Velnor::Checks::APILevel(Velnor::Loaders::IPluginLoader_ptr) API level mismatch for " +
						quoted ("api19");
		QTest::newRow ("ctor throws std") << "throwstd"
				<< "void Velnor::Checks::TryInstance(Velnor::Loaders::IPluginLoader_ptr) "
						"failed to construct the instance with oops for " + quoted ("throwstd");
		QTest::newRow ("ctor throws other") << "throwother"
				<< "void Velnor::Checks::TryInstance(Velnor::Loaders::IPluginLoader_ptr) "
						"failed to construct the instance for " + quoted ("throwother");
	}

	void warningsNameTheFunction ()
	{
		QFETCH (QString, name);
		QFETCH (QString, warning);
		// Has to stand before the call that warns. It also makes the warning mandatory: QtTest
		// fails the test when an expected message does not arrive.
		QTest::ignoreMessage (QtWarningMsg, qPrintable (warning));
		QVERIFY (!RunChecks (Fixture (name)).isEmpty ());
		// Drops whatever the fixtures logged, so that the next test starts with an empty log.
		TakeLog ();
	}

	void brokenLibraryDoesNotLoad ()
	{
		// The middle of the message is the reason given by the system's library loader, which
		// differs between systems, so only the start and the closing full stop are compared.
		const auto& message = RunChecks (Fixture ("broken"));
		QVERIFY2 (message.startsWith ("Could not load plugin from " + Fixture ("broken") + ": "), qPrintable (message));
		QVERIFY (message.endsWith ("."));
	}

	void percentSignsInPathsStay ()
	{
		QTemporaryDir temp;
		QVERIFY (temp.isValid ());
		// Percent signs followed by digits are place markers for QString::arg (). If a message
		// were built by chained calls, as in "%1: %2" with the path filled in first, the next call
		// would put the reason into the directory name.
		const auto& dir = QFileInfo { temp.path () }.canonicalFilePath () + "/p%1%2";
		QVERIFY (QDir {}.mkpath (dir));
		const auto copy = [&dir] (const QString& name)
		{
			// QFile::copy () does not overwrite, so each name can be copied only once into this
			// fresh directory.
			const auto& target = dir + "/libvelnor_" + name + ".so";
			QFile::copy (Fixture (name), target);
			return target;
		};

		const auto& broken = copy ("broken");
		const auto& loadFailure = RunChecks (broken);
		QVERIFY2 (loadFailure.startsWith ("Could not load plugin from " + broken + ": "), qPrintable (loadFailure));

		const auto& throwing = copy ("throwstd");
		QCOMPARE (RunChecks (throwing),
				"Could not load plugin from " + throwing + ": failed to construct plugin instance with exception oops.");

		// Two files with one plug-in ID give a message with two paths, both containing the
		// markers.
		const auto& first = copy ("dup1");
		const auto& second = copy ("dup2");
		PluginManager pm { Core::Instance (), { first, second }, nullptr };
		pm.LoadPlugins ();
		QCOMPARE (pm.GetPluginLoadErrors (),
				QStringList { "Plugin with ID org.Velnor.Fixture.Dup is already loaded from " + first +
						"; aborting load from " + second + "." });
		TakeLog ();
	}

	void loaderBasics ()
	{
		// Asked about nothing, the query answers with the largest quint64, which cannot be
		// confused with the level of 20 that the good fixture reports.
		QCOMPARE (Loaders::SOPluginLoader::QueryAPILevel ({}), std::numeric_limits<quint64>::max ());

		Loaders::SOPluginLoader loader { Fixture ("good") };
		// Before Load () there is no instance, and asking for one does not load the library behind
		// the caller's back: IsLoaded () is checked after the question.
		QVERIFY (!loader.Instance ());
		QVERIFY (!loader.IsLoaded ());
		QVERIFY (loader.Load ());
		QVERIFY (loader.Instance ());
		QCOMPARE (loader.GetAPILevel (), quint64 { 20 });

		// Unloading destroys the root object as well, which its "dtor" entry proves.
		QVERIFY (loader.Unload ());
		QVERIFY (TakeLog ().contains (Id ("Good") + ":dtor"));
		// A second unload is not an error: it warns and still returns true.
		QTest::ignoreMessage (QtWarningMsg, "virtual bool Velnor::Loaders::SOPluginLoader::Unload() trying to unload already loaded instance");
		QVERIFY (loader.Unload ());
	}

	void loadingPassMessages ()
	{
		// Counting from 0, "api19" (1) and "broken" (3) fail the checks and are reported from the
		// back, so "broken" comes first. Then "dup2" (4) and "throwstd" (5) fail once their
		// objects are made. "good" and "dup1" load, which leaves four errors for six libraries.
		const auto& paths = Fixtures ({ "good", "api19", "dup1", "broken", "dup2", "throwstd" });
		PluginManager pm { Core::Instance (), paths, nullptr };
		pm.LoadPlugins ();

		const auto& errors = pm.GetPluginLoadErrors ();
		QCOMPARE (errors.size (), 4);
		// Check failures in reverse library order, then the instance phase in order.
		QVERIFY2 (errors.at (0).startsWith ("Could not load plugin from " + Fixture ("broken")), qPrintable (errors.at (0)));
		QCOMPARE (errors.at (1), "Could not load plugin from " + Fixture ("api19") + ": API level mismatch.");
		QCOMPARE (errors.at (2), QString { "Plugin with ID org.Velnor.Fixture.Dup is already loaded from %1; aborting load from %2." }
				.arg (Fixture ("dup1"), Fixture ("dup2")));
		QVERIFY (errors.at (3).contains ("with exception oops."));

		// The refused duplicate's texts are recorded all the same.
		const auto settings = LoadListStore ();
		settings->beginGroup ("Plugins");
		settings->beginGroup (Fixture ("dup2"));
		QCOMPARE (settings->value ("Name").toString (), QString { "Dup2" });
		QCOMPARE (settings->value ("Info").toString (), QString { "Info of Dup2" });
		TakeLog ();
	}

	void unchangedLoadListIsNotRewritten ()
	{
		// The manager lives only inside this lambda, so it is destroyed before the file is looked
		// at.
		const auto record = []
		{
			PluginManager pm { Core::Instance (), {}, nullptr };
			pm.CreateLoaders (Fixtures ({ "good" }));
			pm.LoadPlugins ();
		};
		const auto& file = LoadListStore ()->fileName ();
		const auto identity = [&file]
		{
			// A file replaced by a new one gets another inode, and one written in place gets a new
			// modification time, so the pair reveals either kind of write. The time is joined into
			// nanoseconds: 5 s and 7 ns give 5000000007. A failed stat () yields -1 for both,
			// which the check after the first run catches.
			struct stat info {};
			if (stat (QFile::encodeName (file).constData (), &info))
				return std::pair<qint64, qint64> { -1, -1 };
			return std::pair<qint64, qint64> { static_cast<qint64> (info.st_ino),
					static_cast<qint64> (info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
		};

		// The first run may still have something to write; the second finds the same names and
		// descriptions and has to leave the file alone.
		record ();
		const auto& before = identity ();
		QVERIFY (before.first >= 0);
		record ();
		QCOMPARE (identity (), before);

		// A change is written.
		SetAllowLoad (Fixture ("good"), false);
		// Allowed again for the tests that follow. The comparison is about the file having been
		// written, not about its contents.
		SetAllowLoad (Fixture ("good"), true);
		QVERIFY (identity () != before);
		TakeLog ();
	}

	// The names and descriptions of a start are written after the main window, not while the
	// splash screen runs the event loop; the user's choices at once.
	void loadListTextsFollowTheWindow ()
	{
		const auto& file = LoadListStore ()->fileName ();
		// Reads the file itself, because QSettings would answer from its cache and show values
		// that are not on disk yet. A file that cannot be opened counts as empty.
		const auto onDisk = [&file]
		{
			QFile store { file };
			return store.open (QIODevice::ReadOnly) ? store.readAll () : QByteArray {};
		};
		// As on a first start. The store is cleared through QSettings, which caches it for the process.
		LoadListStore ()->remove ("Plugins");
		// The temporary store above is destroyed at the end of its statement, which writes the
		// removal, so the text must already be gone from the file.
		QVERIFY (!onDisk ().contains ("Info of Good"));

		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "good" }));
		pm.LoadPlugins ();
		// Gives a write that was queued for the next pass of the event loop its chance to happen,
		// so the check below would notice it.
		QCoreApplication::processEvents ();
		QVERIFY2 (!onDisk ().contains ("Info of Good"), onDisk ().constData ());

		pm.Init (false);
		// The macro keeps the event loop running while it polls, so a delayed write can take place
		// during the wait.
		QTRY_VERIFY_WITH_TIMEOUT (onDisk ().contains ("Info of Good"), 20000);

		// A choice is written at the next pass of the event loop.
		QVERIFY (pm.setData (pm.index (0, 0), Qt::Unchecked, Qt::CheckStateRole));
		QTRY_VERIFY_WITH_TIMEOUT (onDisk ().contains ("AllowLoad=false"), 20000);
		QVERIFY (pm.setData (pm.index (0, 0), Qt::Checked, Qt::CheckStateRole));
		QTRY_VERIFY_WITH_TIMEOUT (onDisk ().contains ("AllowLoad=true"), 20000);
		pm.Release ();

		// So is a choice made while the texts are held back.
		LoadListStore ()->remove ("Plugins");
		PluginManager next { Core::Instance (), {}, nullptr };
		next.CreateLoaders (Fixtures ({ "good" }));
		next.LoadPlugins ();
		QCoreApplication::processEvents ();
		// Shows that the texts are still held back when the choice below is made.
		QVERIFY (!onDisk ().contains ("Info of Good"));
		QVERIFY (next.setData (next.index (0, 0), Qt::Unchecked, Qt::CheckStateRole));
		QTRY_VERIFY_WITH_TIMEOUT (onDisk ().contains ("AllowLoad=false"), 20000);
		QVERIFY (next.setData (next.index (0, 0), Qt::Checked, Qt::CheckStateRole));
		QTRY_VERIFY_WITH_TIMEOUT (onDisk ().contains ("AllowLoad=true"), 20000);
		next.Release ();
		TakeLog ();
	}

	void dumpedCheckTimes_data ()
	{
		QTest::addColumn<QByteArray> ("value");
		QTest::addColumn<int> ("begun");
		QTest::addColumn<int> ("done");

		// Both libraries begin their checks, but only the good one gets as far as the closing
		// line: 2 and 1.
		QTest::newRow ("1") << QByteArray { "1" } << 2 << 1;
		// The word "true" does not turn the output on, so neither kind of line may appear.
		QTest::newRow ("true") << QByteArray { "true" } << 0 << 0;
	}

	void dumpedCheckTimes ()
	{
		QFETCH (QByteArray, value);
		QFETCH (int, begun);
		QFETCH (int, done);

		// Static because a message handler is a plain function pointer: the lambda that becomes
		// one cannot capture, but it can use a static. The list outlives the row, so it is cleared
		// for each one.
		static QStringList debugLines;
		debugLines.clear ();
		// Set before the manager is made and removed after the pass, so that other tests run
		// without the timing output.
		qputenv ("VN_DUMP_SOCHECKS", value);
		// The broken library fails at loading: no timing line of its own.
		PluginManager pm { Core::Instance (), Fixtures ({ "good", "broken" }), nullptr, true };
		const auto previous = qInstallMessageHandler ([] (QtMsgType type, const QMessageLogContext&, const QString& msg)
				{
					if (type == QtDebugMsg)
						debugLines << msg;
				});
		// No check macro stands between the two handler calls. Such a macro returns from the
		// function on failure, which would leave the recording handler installed.
		pm.LoadPlugins ();
		qInstallMessageHandler (previous);
		qunsetenv ("VN_DUMP_SOCHECKS");

		const auto count = [] (const QString& text)
		{
			return std::count_if (debugLines.begin (), debugLines.end (),
					[&text] (const QString& line) { return line.contains (text); });
		};
		QCOMPARE (count (": beginning checks"), begun);
		QCOMPARE (count (": done checks in"), done);
		if (done)
			QVERIFY (debugLines.filter (": done checks in").first ().contains (Fixture ("good")));
		TakeLog ();
	}

	void sequentialChecksGiveTheSameResult ()
	{
		const auto& paths = Fixtures ({ "good", "api19", "broken" });
		PluginManager parallel { Core::Instance (), paths, nullptr };
		parallel.LoadPlugins ();
		PluginManager sequential { Core::Instance (), paths, nullptr, true };
		sequential.LoadPlugins ();
		// Compares whole lists, so the order of the errors has to agree too, not only their
		// number.
		QCOMPARE (sequential.GetPluginLoadErrors (), parallel.GetPluginLoadErrors ());
		QCOMPARE (sequential.GetPluginLoadErrors ().size (), 2);
		TakeLog ();
	}

	// Checks started ahead of Init (as the program starts them, while it builds its window) give
	// what checks run by Init give, and the objects are still made on the manager's thread.
	void checksStartedAhead ()
	{
		const auto& paths = Fixtures ({ "good", "api19", "broken", "throwstd" });
		// One manager at a time: loaders of one file share Qt's record of it and its error.
		QStringList inInit;
		{
			PluginManager pm { Core::Instance (), {}, nullptr };
			pm.CreateLoaders (paths);
			pm.LoadPlugins ();
			inInit = pm.GetPluginLoadErrors ();
		}
		PluginManager ahead { Core::Instance (), {}, nullptr };
		ahead.CreateLoaders (paths);
		ahead.StartLibraryChecks ();
		// Starting twice must change nothing: doubled checks would show up as extra errors in the
		// comparison below.
		ahead.StartLibraryChecks ();
		ahead.LoadPlugins ();
		QCOMPARE (ahead.GetPluginLoadErrors (), inInit);
		// Of the four libraries only "good" comes through; the other three give one error each.
		QCOMPARE (ahead.GetPluginLoadErrors ().size (), 3);
		const auto& loaders = ahead.GetAllAvailable ();
		const auto good = std::find_if (loaders.begin (), loaders.end (),
				[] (const auto& loader) { return loader->GetFileName ().endsWith ("libvelnor_good.so"); });
		QVERIFY (good != loaders.end () && (*good)->Instance ());
		// A QObject belongs to the thread that constructed it, so this tells where the plug-in's
		// constructor ran.
		QCOMPARE ((*good)->Instance ()->thread (), QThread::currentThread ());

		// Released without an Init: the checks end first.
		PluginManager released { Core::Instance (), {}, nullptr };
		released.CreateLoaders (paths);
		released.StartLibraryChecks ();
		released.Release ();
		// Two of these libraries cannot pass the checks, yet no error is listed, because
		// LoadPlugins () was not called.
		QVERIFY (released.GetPluginLoadErrors ().isEmpty ());
		TakeLog ();
	}

	void forcedLoadingBySubstring ()
	{
		// Not a file: every found library whose path contains it; here none is found.
		PluginManager none { Core::Instance (), { "velnor_good" }, nullptr };
		QCOMPARE (none.GetAllAvailable ().size (), 0);

		// Forbidden in the load list and then named explicitly: the library must load without an
		// error all the same.
		SetAllowLoad (Fixture ("good"), false);
		PluginManager forced { Core::Instance (), { Fixture ("good") }, nullptr };
		forced.LoadPlugins ();
		QCOMPARE (forced.GetPluginLoadErrors (), QStringList {});
		// Forced loading ignores the load list and shows no rows.
		QCOMPARE (forced.rowCount (), 0);
		SetAllowLoad (Fixture ("good"), true);
		TakeLog ();

		// One file named twice: two loaders checked side by side, the second refused.
		PluginManager twice { Core::Instance (), { Fixture ("good"), Fixture ("good") }, nullptr };
		twice.LoadPlugins ();
		// The message names one path twice, and arg () fills in every occurrence of "%2".
		QCOMPARE (twice.GetPluginLoadErrors (),
				QStringList { QString { "Plugin with ID %1 is already loaded from %2; aborting load from %2." }
						.arg (Id ("Good"), Fixture ("good")) });
		TakeLog ();
	}

	void loadListAndRows ()
	{
		// Forbidden before the loaders are created, so the two rows start out different: row 0,
		// "good", is checked and row 1, "api19", is not. Rows follow the order of the paths.
		SetAllowLoad (Fixture ("api19"), false);
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "good", "api19" }));
		QCOMPARE (pm.rowCount (), 2);
		QCOMPARE (pm.columnCount (), 3);
		QCOMPARE (pm.headerData (0, Qt::Horizontal).toString (), QString { "Name" });
		QCOMPARE (pm.headerData (1, Qt::Horizontal).toString (), QString { "Description" });
		QCOMPARE (pm.headerData (2, Qt::Horizontal).toString (), QString {});
		QCOMPARE (pm.index (0, 2).data (Qt::SizeHintRole).toSize (), QSize (32, 32));

		QCOMPARE (pm.index (1, 0).data (Qt::CheckStateRole).toInt (), int { Qt::Unchecked });
		QCOMPARE (pm.index (0, 0).data (Qt::CheckStateRole).toInt (), int { Qt::Checked });
		QCOMPARE (pm.index (1, 0).data (PluginManager::PluginFilenameRole).toString (), Fixture ("api19"));

		pm.Init (false);
		// A library that was not allowed stays unloaded but is a row.
		QVERIFY (!pm.index (1, 0).data (PluginManager::PluginObjectRole).isValid ());
		QCOMPARE (pm.index (0, 0).data (PluginManager::PluginIDRole).toByteArray (), QByteArray { "org.Velnor.Fixture.Good" });
		QCOMPARE (pm.index (0, 0).data ().toString (), QString { "Good" });
		QCOMPARE (pm.index (0, 1).data ().toString (), QString { "Info of Good" });
		// The text colour shows the state of the plug-in: the active palette for one that runs,
		// the disabled palette for one without a live object.
		QCOMPARE (pm.index (0, 0).data (Qt::ForegroundRole).value<QBrush> (),
				QApplication::palette ().brush (QPalette::Active, QPalette::WindowText));
		QCOMPARE (pm.index (1, 0).data (Qt::ForegroundRole).value<QBrush> (),
				QApplication::palette ().brush (QPalette::Disabled, QPalette::WindowText));
		// Only the first column can be checked. The third is merely selectable and enabled, and
		// setData () refuses a check state for the second.
		QCOMPARE (pm.flags (pm.index (0, 0)), Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
		QCOMPARE (pm.flags (pm.index (0, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
		QVERIFY (!pm.setData (pm.index (0, 1), Qt::Unchecked, Qt::CheckStateRole));

		// Unchecking a library that was not allowed writes at once.
		QVERIFY (pm.setData (pm.index (1, 0), Qt::Checked, Qt::CheckStateRole));
		QCOMPARE (pm.index (1, 0).data (Qt::CheckStateRole).toInt (), int { Qt::Checked });

		// Created after the single change above, so it counts only the signals of SetAllPlugins
		// (): two for the two rows.
		QSignalSpy changed { &pm, &QAbstractItemModel::dataChanged };
		pm.SetAllPlugins (Qt::Unchecked);
		QCOMPARE (changed.size (), 2);
		QCOMPARE (pm.index (0, 0).data (Qt::CheckStateRole).toInt (), int { Qt::Unchecked });
		// Leaves both libraries allowed in the shared store for later tests.
		pm.SetAllPlugins (Qt::Checked);

		pm.Release ();
		TakeLog ();
	}

	void failedLibrariesAreRowsWithoutObjects ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "api19", "throwstd", "good" }));
		pm.Init (false);
		// Drained after Init, so the log read after the loop shows only what the model's own
		// answers caused.
		TakeLog ();
		// Row 0 failed its API check and row 1 threw in its constructor; the model must show both
		// alike.
		for (const int row : { 0, 1 })
		{
			QVERIFY (!pm.index (row, 0).data (PluginManager::PluginObjectRole).isValid ());
			QCOMPARE (pm.index (row, 0).data (Qt::ForegroundRole).value<QBrush> (),
					QApplication::palette ().brush (QPalette::Disabled, QPalette::WindowText));
			// A failed load does not touch the user's choice: the row stays checked.
			QCOMPARE (pm.index (row, 0).data (Qt::CheckStateRole).toInt (), int { Qt::Checked });
			QCOMPARE (pm.flags (pm.index (row, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
		}
		// Nothing of the level-19 library was constructed by the model.
		QVERIFY (!TakeLog ().contains (Id ("API19") + ":ctor"));
		// No question for a library that failed its checks.
		QVERIFY (pm.setData (pm.index (0, 0), Qt::Unchecked, Qt::CheckStateRole));
		QVERIFY (pm.setData (pm.index (0, 0), Qt::Checked, Qt::CheckStateRole));
		pm.Release ();
		TakeLog ();
	}

	void initOrderHandOffAndRelease ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		// The paths do not follow the dependencies: "consumer" stands before "middle", and
		// "middle" before "provider". A manager that merely kept this order would fail the
		// position checks below.
		pm.CreateLoaders (Fixtures ({ "consumer", "host", "subb", "suba", "orphan", "middle", "provider",
				"cyclea", "cycleb", "initdependant", "initthrows", "secondthrows", "coresub", "good" }));

		QSignalSpy stages { &pm, &PluginManager::initStageChanged };
		TakeLog ();
		pm.Init (false);
		auto log = TakeLog ();

		// The middle stage is covered by the count alone; the first and the last are checked by
		// value.
		QCOMPARE (stages.size (), 3);
		QCOMPARE (stages.at (0).at (0).value<PluginManager::InitStage> (), PluginManager::FirstDone);
		QCOMPARE (stages.at (2).at (0).value<PluginManager::InitStage> (), PluginManager::Complete);
		QCOMPARE (pm.GetInitStage (), PluginManager::Complete);

		// Captures the log by reference, so after Release () the same helper searches the new log.
		// A missing entry gives -1, which is less than any real position. That is why an order
		// check is paired with a check for 0 or more: without it, "Provider" never being
		// initialised would pass as "Provider" coming first.
		const auto pos = [&log] (const QString& name, const QString& event)
		{
			return log.indexOf (Id (name) + ":" + event);
		};

		// Dependencies first, hosts before their sub-plug-ins.
		QVERIFY (pos ("Provider", "Init") >= 0);
		QVERIFY (pos ("Provider", "Init") < pos ("Middle", "Init"));
		QVERIFY (pos ("Middle", "Init") < pos ("Consumer", "Init"));
		QVERIFY (pos ("Host", "Init") < pos ("SubA", "Init"));
		QVERIFY (pos ("Host", "Init") < pos ("SubB", "Init"));

		// Unmet needs and cycles: never initialised, unloaded before the first stage.
		for (const auto& name : { "Orphan", "CycleA", "CycleB" })
		{
			QCOMPARE (pos (name, "Init"), -1);
			QVERIFY (pos (name, "dtor") >= 0);
			QVERIFY (pos (name, "dtor") < pos ("Provider", "Init"));
		}

		// A failed first stage drops the dependant; neither gets a second stage.
		QVERIFY (pos ("InitThrows", "Init") >= 0);
		QCOMPARE (pos ("InitDependant", "Init"), -1);
		QCOMPARE (pos ("InitThrows", "SecondInit"), -1);

		// Sub-plug-ins reach exactly their host, by name, before any second stage.
		QStringList added;
		for (const auto& entry : log)
			if (entry.contains (":AddPlugin:"))
				added << entry;
		QCOMPARE (added, (QStringList { Id ("Host") + ":AddPlugin:" + Id ("SubA"),
				Id ("Host") + ":AddPlugin:" + Id ("SubB") }));
		// The first SecondInit of any plug-in marks the border that the last hand-off must not
		// cross.
		const auto firstSecond = std::find_if (log.begin (), log.end (),
				[] (const QString& entry) { return entry.endsWith (":SecondInit"); });
		QVERIFY (log.indexOf (added.last ()) < std::distance (log.begin (), firstSecond));

		// A second stage that throws something else does not stop the others.
		QVERIFY (pos ("SecondThrows", "SecondInit") >= 0);
		for (const auto& name : { "Provider", "Middle", "Consumer", "Host", "SubA", "SubB", "Good", "CoreSub" })
			QVERIFY2 (pos (name, "SecondInit") >= 0, name);

		// Sorted by name, with the core's own object listed as "Velnor". "SecondThrows" stays in
		// although its second stage threw; plug-ins that failed or missed the first stage are
		// absent.
		QCOMPARE (Names (pm.GetAllPlugins ()),
				(QStringList { "Consumer", "CoreSub", "Good", "Host", "Middle", "Provider",
						"SecondThrows", "SubA", "SubB", "Velnor" }));
		QVERIFY (!pm.GetPluginByID (Id ("Orphan").toUtf8 ()));
		QVERIFY (!pm.GetPluginByID (Id ("InitThrows").toUtf8 ()));
		QCOMPARE (pm.GetPluginByID ("org.Velnor.CoreInstance"), Core::Instance ().GetCoreInstanceObject ());
		QCOMPARE (pm.GetAllOfInterface<IPluginReady*> ().contains (Core::Instance ().GetCoreInstanceObject ()), true);
		QCOMPARE (pm.FindParentPlugins ({ "org.Velnor.Fixture.Class" }).size (), 1);

		// Unloaded loaders have no instance; null is no plug-in of theirs.
		QVERIFY (pm.GetPluginLibraryPath (nullptr).isEmpty ());
		QVERIFY (pm.GetPluginLibraryPath (Core::Instance ().GetCoreInstanceObject ()).isEmpty ());
		QCOMPARE (pm.GetPluginLibraryPath (pm.GetPluginByID (Id ("Good").toUtf8 ())), Fixture ("good"));

		// The dependants check after unloads meets no destroyed object.
		const auto& available = pm.GetAllAvailable ();
		// Finds the loader of "cyclea", which was unloaded because of its cycle. Its place among
		// the loaders is also its row, and toggling that row makes the model look for dependants
		// while some loaders have no instance.
		const auto providerPos = std::find_if (available.begin (), available.end (),
				[] (const auto& loader) { return loader->GetFileName () == Fixture ("cyclea"); });
		QVERIFY (providerPos != available.end ());
		const auto providerRow = static_cast<int> (providerPos - available.begin ());
		QVERIFY (pm.setData (pm.index (providerRow, 0), Qt::Unchecked, Qt::CheckStateRole));
		QVERIFY (pm.setData (pm.index (providerRow, 0), Qt::Checked, Qt::CheckStateRole));

		pm.Release ();
		log = TakeLog ();

		// Reverse order; every plug-in released before any object goes.
		QVERIFY (pos ("Consumer", "Release") >= 0);
		QVERIFY (pos ("Consumer", "Release") < pos ("Middle", "Release"));
		QVERIFY (pos ("Middle", "Release") < pos ("Provider", "Release"));
		QVERIFY (pos ("SubA", "Release") < pos ("Host", "Release"));
		QVERIFY (pos ("SubB", "Release") < pos ("Host", "Release"));
		const auto firstDtor = std::find_if (log.begin (), log.end (),
				[] (const QString& entry) { return entry.endsWith (":dtor"); });
		// "Provider" is released after the plug-ins that need it, so its entry is a late one to
		// compare with the first destruction.
		QVERIFY (pos ("Provider", "Release") < std::distance (log.begin (), firstDtor));
		QVERIFY (pos ("Provider", "dtor") >= 0);

		// A plug-in whose first stage threw is released before the others; its object
		// goes, and so does that of the plug-in that needed it and got no first stage,
		// before those of the plug-ins that took part.
		QVERIFY (pos ("InitThrows", "Release") >= 0);
		QVERIFY (pos ("InitThrows", "Release") < pos ("Consumer", "Release"));
		// It never had a first stage, so there is nothing for it to release.
		QCOMPARE (pos ("InitDependant", "Release"), -1);
		for (const auto& name : { "InitThrows", "InitDependant" })
		{
			QVERIFY2 (pos (name, "dtor") > pos ("Provider", "Release"), name);
			QVERIFY2 (pos (name, "dtor") < pos ("Provider", "dtor"), name);
		}
		QVERIFY (pm.GetAllPlugins ().isEmpty ());
	}

	void failedFirstStageShowsAsFailed ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "initthrows", "good" }));
		pm.Init (false);
		TakeLog ();

		// The library stays loaded, its object constructed, but the row and
		// the lookups show a plug-in that failed.
		const auto object = pm.GetAllAvailable ().at (0)->Instance ();
		QVERIFY (object);
		QVERIFY (!pm.index (0, 0).data (PluginManager::PluginObjectRole).isValid ());
		QVERIFY (!pm.index (0, 0).data (PluginManager::PluginIDRole).isValid ());
		QCOMPARE (pm.index (0, 0).data (Qt::ForegroundRole).value<QBrush> (),
				QApplication::palette ().brush (QPalette::Disabled, QPalette::WindowText));
		QCOMPARE (pm.index (0, 1).data (Qt::ForegroundRole).value<QBrush> (),
				QApplication::palette ().brush (QPalette::Disabled, QPalette::WindowText));
		QCOMPARE (pm.flags (pm.index (0, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
		QVERIFY (pm.GetPluginLibraryPath (object).isEmpty ());

		QCOMPARE (pm.index (1, 0).data (Qt::ForegroundRole).value<QBrush> (),
				QApplication::palette ().brush (QPalette::Active, QPalette::WindowText));
		QCOMPARE (pm.GetPluginLibraryPath (pm.index (1, 0).data (PluginManager::PluginObjectRole).value<QObject*> ()),
				Fixture ("good"));

		pm.Release ();
		TakeLog ();
	}

	void adaptorWithUnmetNeedsTakesItsObjects ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "adaptorunmet", "good" }));
		TakeLog ();
		pm.Init (false);
		auto log = TakeLog ();

		// The adaptor's additional object has an ID of its own, the root's ID with ".Adapted"
		// added, so its entries can be told apart from those of the root.
		const auto& adapted = Id ("AdaptorUnmet") + ".Adapted";
		QVERIFY (log.contains (adapted + ":dtor"));
		QVERIFY (!log.contains (adapted + ":Init"));
		QVERIFY (log.contains (Id ("Good") + ":SecondInit"));
		QCOMPARE (Names (pm.GetAllPlugins ()), (QStringList { "Good", "Velnor" }));
		QVERIFY (!pm.GetPluginByID (adapted.toUtf8 ()));

		// The dependants check walks the plug-in list: nothing freed is left there.
		QVERIFY (pm.setData (pm.index (1, 0), Qt::Unchecked, Qt::CheckStateRole));
		QVERIFY (pm.setData (pm.index (1, 0), Qt::Checked, Qt::CheckStateRole));

		pm.Release ();
		log = TakeLog ();
		// The object was destroyed during Init, so a Release entry here would mean a call on freed
		// memory.
		QVERIFY (!log.contains (adapted + ":Release"));
		QVERIFY (log.contains (Id ("Good") + ":Release"));
	}

	void adaptedObjectsAreReleasedBeforeTheirAdaptorGoes ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "adaptorok" }));
		TakeLog ();
		pm.Init (false);
		auto log = TakeLog ();

		const auto& root = Id ("AdaptorOk");
		const auto& adapted = root + ".Adapted";
		// The root needs what its adapted object provides.
		QVERIFY (log.indexOf (adapted + ":Init") >= 0);
		QVERIFY (log.indexOf (adapted + ":Init") < log.indexOf (root + ":Init"));
		QCOMPARE (Names (pm.GetAllPlugins ()), (QStringList { "Adapted", "AdaptorOk", "Velnor" }));

		pm.Release ();
		log = TakeLog ();
		QVERIFY (log.indexOf (root + ":Release") >= 0);
		QVERIFY (log.indexOf (root + ":Release") < log.indexOf (adapted + ":Release"));
		// The adapted object is told to release while the root that supplied it still exists.
		QVERIFY (log.indexOf (adapted + ":Release") < log.indexOf (root + ":dtor"));
		QVERIFY (log.indexOf (adapted + ":dtor") >= 0);
	}

	void secondStageStandardExceptionIsLogged ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "secondthrowsstd", "good" }));
		TakeLog ();
		// The address changes with each run, so a pattern stands in for it, while the anchors
		// still demand the whole line. The message is announced before Init because it is printed
		// there, and the test fails if it does not come.
		QTest::ignoreMessage (QtWarningMsg,
				QRegularExpression { "^void Velnor::PluginManager::Init\\(bool\\) while initializing "
						"Velnor::Fixture::Plugin\\(0x[0-9a-f]+\\) got second stage failed$" });
		pm.Init (false);
		const auto& log = TakeLog ();

		QVERIFY (log.contains (Id ("SecondThrowsStd") + ":SecondInit"));
		QVERIFY (log.contains (Id ("Good") + ":SecondInit"));
		QCOMPARE (pm.GetInitStage (), PluginManager::Complete);
		// It stays in the system as it is.
		QCOMPARE (Names (pm.GetAllPlugins ()), (QStringList { "Good", "SecondThrowsStd", "Velnor" }));
		pm.Release ();
		TakeLog ();
	}

	void everyPluginIsReleasedBeforeAnyUnload ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "maker", "taker" }));
		pm.Init (false);
		TakeLog ();

		static QStringList debugLines;
		debugLines.clear ();
		// Installed for Release () alone, so the lines printed during Init are not counted.
		const auto previous = qInstallMessageHandler ([] (QtMsgType type, const QMessageLogContext&, const QString& msg)
				{
					if (type == QtDebugMsg)
						debugLines << msg;
				});
		pm.Release ();
		qInstallMessageHandler (previous);
		const auto& log = TakeLog ();

		// The taker, released last, deletes the maker's object while the maker's code is there.
		QVERIFY (log.indexOf (Id ("Maker") + ":Release") >= 0);
		QVERIFY (log.indexOf (Id ("Maker") + ":Release") < log.indexOf (Id ("Taker") + ":Release"));
		QVERIFY (log.indexOf (Id ("Taker") + ":Release") < log.indexOf (Id ("Maker") + ":made:dtor"));
		QVERIFY (log.indexOf (Id ("Maker") + ":made:dtor") < log.indexOf (Id ("Maker") + ":dtor"));

		const auto& releasing = debugLines.filter (QRegularExpression { "^Releasing " });
		const auto& unloading = debugLines.filter (QRegularExpression { "^Unloading " });
		// Three objects are released but only two libraries unloaded: the core's own object is a
		// plug-in too, yet it comes from no library.
		QCOMPARE (releasing.size (), 3);
		QCOMPARE (unloading.size (), 2);
		// The last release line has to stand before the first unload line, which rules out
		// releasing and unloading plug-ins one by one.
		QVERIFY (debugLines.lastIndexOf (releasing.last ()) < debugLines.indexOf (unloading.first ()));
	}

	void dependantsQuestion ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "provider", "middle", "consumer", "good" }));
		pm.Init (false);
		TakeLog ();

		// Rows are found by the name shown. An unknown name gives -1, whose invalid index reads as
		// not checked; the test that all three are checked comes before the one that they are not,
		// which shows that the rows exist.
		const auto rowOf = [&pm] (const QString& name)
		{
			for (int i = 0; i < pm.rowCount (); ++i)
				if (pm.index (i, 0).data ().toString () == name)
					return i;
			return -1;
		};
		const auto checked = [&pm, &rowOf] (const QString& name)
		{
			return pm.index (rowOf (name), 0).data (Qt::CheckStateRole).toInt () == Qt::Checked;
		};

		QString question;
		// Set up before setData (), which waits inside for the answer to its question. "No" makes
		// setData () return false and leaves all the check marks as they were.
		TestSupport::AnswerNextModal ([&question] (QWidget *modal)
				{
					const auto box = qobject_cast<QMessageBox*> (modal);
					question = box->text ();
					box->button (QMessageBox::No)->click ();
				});
		QVERIFY (!pm.setData (pm.index (rowOf ("Provider"), 0), Qt::Unchecked, Qt::CheckStateRole));
		QVERIFY (question.startsWith ("The following plugins would also be disabled as the result:<ul><li>"));
		QVERIFY (question.contains ("<li>Middle (Info of Middle)</li>"));
		QVERIFY (question.contains ("Consumer (Info of Consumer)"));
		QVERIFY (question.endsWith ("</li></ul>Are you sure you want to disable this one?"));
		QVERIFY (checked ("Provider") && checked ("Middle") && checked ("Consumer"));

		TestSupport::AnswerNextModal ([] (QWidget *modal)
				{
					qobject_cast<QMessageBox*> (modal)->button (QMessageBox::Yes)->click ();
				});
		// After "Yes" this one call unchecks the plug-in together with those named in the
		// question.
		QVERIFY (pm.setData (pm.index (rowOf ("Provider"), 0), Qt::Unchecked, Qt::CheckStateRole));
		QVERIFY (!checked ("Provider") && !checked ("Middle") && !checked ("Consumer"));
		QVERIFY (checked ("Good"));

		// Nobody depends on Good: no question.
		QVERIFY (pm.setData (pm.index (rowOf ("Good"), 0), Qt::Unchecked, Qt::CheckStateRole));
		// No answer was set up for that call, so a question box would have kept the test waiting.
		QVERIFY (!checked ("Good"));

		// The choices went to the shared store, so everything is allowed again before the test
		// ends.
		pm.SetAllPlugins (Qt::Checked);
		pm.Release ();
		TakeLog ();
	}

	void theCoreIsThePassedOne ()
	{
		// Declared before the manager and so destroyed after it, as the manager is given this
		// object as its core.
		RecordingCore core;
		PluginManager pm { core, {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "good", "initthrows" }));
		pm.Init (false);
		// Hooked up in order, then put in the New-tab menu by name; the failed one never.
		QCOMPARE (core.Calls_, (QStringList { "connect:Velnor", "connect:Good", "menu:Good", "menu:Velnor" }));
		pm.Release ();
		TakeLog ();
	}

	void safeMode ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.CreateLoaders (Fixtures ({ "good" }));
		QSignalSpy stages { &pm, &PluginManager::initStageChanged };
		TakeLog ();
		// With true, the library is still loaded and its object made, but no init stage reaches
		// the plug-in. All three stage signals are sent even so, for those who wait for them.
		pm.Init (true);
		const auto& log = TakeLog ();
		QVERIFY (!log.contains (Id ("Good") + ":Init"));
		QCOMPARE (stages.size (), 3);
		QCOMPARE (Names (pm.GetAllPlugins ()), QStringList { "Velnor" });
		QCOMPARE (pm.index (0, 0).data ().toString (), QString { "Good" });
		pm.Release ();
		// The idle object goes with the manager's release, not after the program.
		QCOMPARE (TakeLog (), QStringList { Id ("Good") + ":dtor" });
	}

	void injection ()
	{
		TestSupport::FakeHostPlugin host { "org.Velnor.Test.Host" };
		// The class expected here matches the one that the injected plug-in offers below, which is
		// what makes this object its host.
		host.Expects_ = { "org.Velnor.Test.Class" };
		QStringList log;
		host.Log_ = &log;

		PluginManager pm { Core::Instance (), {}, nullptr };
		pm.AddStaticPlugins ({ &host });
		// Lookups before the plug-ins exist do not stick.
		QVERIFY (pm.GetAllPlugins ().isEmpty ());
		pm.Init (false);
		QVERIFY (pm.GetAllPlugins ().contains (&host));
		QVERIFY (!pm.GetPluginByID ("org.Velnor.Test.Sub"));

		TestSupport::FakeHostPlugin sub { "org.Velnor.Test.Sub" };
		sub.Classes_ = { "org.Velnor.Test.Class" };
		sub.Log_ = &log;
		QSignalSpy injected { &pm, &PluginManager::pluginInjected };
		// Both init stages and the hand-over to the host happen within this one call, so the
		// results can be checked right after it.
		pm.InjectPlugin (&sub);
		QCOMPARE (injected.size (), 1);
		QVERIFY (log.contains ("org.Velnor.Test.Sub:Init"));
		QVERIFY (log.contains ("org.Velnor.Test.Sub:SecondInit"));
		QCOMPARE (host.Added_, QObjectList { &sub });
		// Injected objects are not listed, and a remembered miss stays a miss.
		QVERIFY (!pm.GetAllPlugins ().contains (&sub));
		QVERIFY (!pm.GetPluginByID ("org.Velnor.Test.Sub"));

		TestSupport::FakeHostPlugin failing { "org.Velnor.Test.Failing" };
		// The exception is logged and then passed on to the caller. No signal is sent for the
		// failed object, so the count below stays at 1.
		failing.OnInit_ = [] { throw std::runtime_error { "no" }; };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "failed to init the object with no for" });
		QVERIFY_EXCEPTION_THROWN (pm.InjectPlugin (&failing), std::runtime_error);
		QCOMPARE (injected.size (), 1);

		// Calls the plug-in's Release () but does not take it off the list, so the manager goes on
		// holding the pointer.
		pm.ReleasePlugin (&host);
		QVERIFY (log.contains ("org.Velnor.Test.Host:Release"));
		QVERIFY (pm.GetAllPlugins ().contains (&host));
		// Called explicitly because the two injected objects are declared after the manager and
		// are therefore destroyed before its destructor runs.
		pm.Release ();
	}
};

// The tests use palettes and message boxes, so they need the full application object that this
// macro creates.
QTEST_MAIN (PluginManagerTest)
#include "pluginmanagertest.moc"
