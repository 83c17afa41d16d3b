/*
 * Runs the built program as a child process and judges it from outside: by exit code, log files or
 * console output, stored settings, created folders and the single-instance socket. Each test makes
 * its own Sandbox, prepares files or variables in it, starts the program, waits for a known text
 * or file and then ends the program with Terminate. The wait has to come before the signal, as it
 * fixes how far the start has got. What is logged or stored at quit is checked after the process
 * has ended. The restart tests also follow a process that is not a child of the test, through
 * Relaunched.
 */
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>
#include <interfaces/interfaceids.h>
#include <QLocalSocket>
#include <shell/localsockethandler.h>
#include <shell/startuppassword.h>
#include <shell/warninglimiter.h>
#include <tests/support/childprocess.h>

namespace Velnor
{
	namespace
	{
		// The mark most tests wait for before they go on. It is looked for in debug.log, or on
		// standard output when the program runs with --nolog.
		const QByteArray Shown = "the main window is shown";
	}

	namespace
	{
		// Stands for an old instance that is quitting: it listens on the socket until told
		// on its standard input, then drops the socket and lives on for a while.
		const char *const QuittingInstance = R"(
import os, select, socket, sys, time
server = socket.socket (socket.AF_UNIX, socket.SOCK_STREAM)
server.bind (sys.argv [1])
server.listen (16)
print ("listening", flush = True)
while True:
    ready, _, _ = select.select ([server, sys.stdin], [], [])
    if sys.stdin in ready:
        sys.stdin.readline ()
        break
    server.accept () [0].close ()
server.close ()
os.unlink (sys.argv [1])
print ("dropped", flush = True)
if sys.argv [2] == "hold":
    sys.stdin.readline ()
else:
    time.sleep (float (sys.argv [2]))
)";
	}

	namespace
	{
		// Starts the program in restart mode, its output going to files in the home.
		std::unique_ptr<QProcess> StartRestarter (const Sandbox& sandbox, const QStringList& args)
		{
			// The caller owns the process, and destroying the QProcess kills a restarter that is
			// still waiting. Output goes to files, so nobody has to read it while the test waits
			// for something else.
			auto restarter = std::make_unique<QProcess> ();
			restarter->setProcessEnvironment (sandbox.Environment ());
			restarter->setWorkingDirectory (sandbox.Home ());
			restarter->setStandardOutputFile (sandbox.Home () + "/restarter.out");
			restarter->setStandardErrorFile (sandbox.Home () + "/restarter.err");
			restarter->start (VELNOR_PROGRAM, QStringList { "--restart" } + args);
			restarter->waitForStarted ();
			return restarter;
		}

		// The program a restart has started: no child of ours, so it is killed whatever
		// happens to the test.
		class Relaunched
		{
			// Zero while there is nothing to kill: before Find has succeeded and after Stop has.
			pid_t Pid_ = 0;
		public:
			Relaunched () = default;
			Relaunched (const Relaunched&) = delete;
			Relaunched& operator= (const Relaunched&) = delete;

			~Relaunched ()
			{
				// The test for a positive number matters: kill with 0 would signal the test's own
				// process group.
				if (Pid_ > 0)
					::kill (Pid_, SIGKILL);
			}

			pid_t Pid () const
			{
				return Pid_;
			}

			// Waits until it listens on the single-instance socket.
			bool Find (const Sandbox& sandbox)
			{
				// The lambda stores each probe's result, so on success Pid_ is the listener just
				// found. After a timeout it holds no positive number and the destructor does
				// nothing.
				return QTest::qWaitFor ([&] { return (Pid_ = ListeningPid (sandbox)) > 0; }, 60000);
			}

			// Asks it to quit and waits until it has ended.
			bool Stop ()
			{
				::kill (Pid_, SIGTERM);
				// Signal 0 sends nothing and fails once the process is gone. A process that has
				// ended but was not yet reaped by its parent still accepts it, hence the zombie
				// check. Stop needs a successful Find before it, because a Pid_ of 0 would address
				// the test's own group. On a timeout Pid_ stays set, so the destructor still kills
				// the process.
				if (!QTest::qWaitFor ([this] { return ::kill (Pid_, 0) || IsZombie (Pid_); }, 60000))
					return false;
				// Forgotten at once, since the system may give the number to another process
				// before the destructor runs.
				Pid_ = 0;
				return true;
			}
		};
	}

	namespace
	{
		// A core store of a thousand keys.
		void WriteFiller (const Sandbox& sandbox)
		{
			// Filler0 to Filler999, each holding its own number, so a test can read one back and
			// know whether the store survived. They also give the store the size that
			// fullDiskKeepsTheCoreStore uses as its limit.
			QVariantMap values;
			for (int i = 0; i < 1000; ++i)
				values [QString { "Filler%1" }.arg (i)] = i;
			sandbox.WriteSettings (values);
		}
	}

	class ProgramTest : public QObject
	{
		Q_OBJECT
	private slots:
		void informationalExits_data ()
		{
			QTest::addColumn<QStringList> ("args");
			QTest::addColumn<int> ("code");
			QTest::addColumn<QByteArray> ("output");

			QTest::newRow ("help") << QStringList { "--help" } << 3 << QByteArray { "Allowed options" };
			// Help wins over version even when it comes second: code 3, not 5.
			QTest::newRow ("help and version") << QStringList { "--version", "--help" } << 3 << QByteArray { "--no-app-catch" };
			QTest::newRow ("version") << QStringList { "--version" } << 5 << QByteArray { "\n <this version does not have UNLIMITED CAT POWER :(>\n" };
			QTest::newRow ("v") << QStringList { "-v" } << 5 << QByteArray { "\n <this version does not have UNLIMITED CAT POWER :(>\n" };
			// The options before -v must not be taken for errors; the run still has to reach the
			// version exit with code 5.
			QTest::newRow ("raw options") << QStringList { "-nofaltrane", "--desktop", "--min", "-v" } << 5 << QByteArray { "UNLIMITED" };
		}

		void informationalExits ()
		{
			QFETCH (QStringList, args);
			QFETCH (int, code);
			QFETCH (QByteArray, output);

			Sandbox sandbox;
			QByteArray out;
			QCOMPARE (sandbox.Run (args, &out), code);
			QVERIFY2 (out.startsWith ("Velnor " VELNOR_VERSION " ("), out.constData ());
			QVERIFY2 (out.contains (output), out.constData ());
			// The version text is exactly two lines. The expected output already holds both line
			// ends, so a further line would make the count 3.
			if (code == 5)
				QCOMPARE (out.count ('\n'), 2);
			// Asking for help or the version must leave no trace in the home.
			QVERIFY (!QFile::exists (sandbox.Home () + "/.velnor"));
		}

		void rejectedCommandLine_data ()
		{
			QTest::addColumn<QStringList> ("args");
			QTest::newRow ("type without value") << QStringList { "--type" };
			QTest::newRow ("type twice") << QStringList { "--type", "a", "--type", "b", "x" };
			QTest::newRow ("non-ASCII short option") << QStringList { "-é" };
		}

		void rejectedCommandLine ()
		{
			QFETCH (QStringList, args);

			Sandbox sandbox;
			QByteArray out, err;
			// Code 6 is kept apart from the help exit's 3, although the list of options is printed
			// here too, on standard error.
			QCOMPARE (sandbox.Run (args, &out, &err), 6);
			QVERIFY2 (err.contains ("invalid command line"), err.constData ());
			QVERIFY2 (err.contains ("Allowed options"), err.constData ());
		}

		void uncreatableUserDir ()
		{
			Sandbox sandbox;
			// A plain file under the directory's name makes creating it fail for root as well,
			// which taking away permissions would not.
			QFile blocker { sandbox.Home () + "/.velnor" };
			QVERIFY (blocker.open (QIODevice::WriteOnly));
			blocker.close ();

			const auto process = sandbox.Start ({});
			QByteArray err;
			QVERIFY (WaitForOutput (*process, err, "cannot create the user directory", QProcess::StandardError));
			// The critical message box is up; closing it (here by SIGTERM) ends the process.
			QCOMPARE (Terminate (*process), 2);
			// The program must not have removed or replaced the user's file to get its directory.
			QVERIFY (QFileInfo { sandbox.Home () + "/.velnor" }.isFile ());
		}

		void startsShowsAndQuitsOnSigterm ()
		{
			Sandbox sandbox;
			const auto process = sandbox.Start ({});
			// Without --nolog the messages go to files, so the wait polls debug.log and not the
			// process's output.
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));
			QCOMPARE (Terminate (*process), 0);

			// Read after the end of the process, because the settings are written while quitting.
			const auto& debug = sandbox.ReadLog ("debug.log");
			QVERIFY (debug.contains ("settings written"));
			QVERIFY (debug.contains ("style \"plastique\""));
			// A log line is date and time, a hexadecimal number, a counter of at least three
			// digits, then the message. MultilineOption lets ^ and $ match at each line, not just
			// at the ends of the whole log.
			const QRegularExpression line { R"(^\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[0x[0-9a-f]+\] \[\d{3,}\] ======APPLICATION STARTUP======$)",
					QRegularExpression::MultilineOption };
			QVERIFY (line.match (debug).hasMatch ());
			QVERIFY (sandbox.ReadLog ("warning.log").contains ("] ======APPLICATION STARTUP======"));
			// The level prefix belongs to the console form, see nologPrintsToConsole.
			QVERIFY (!debug.contains ("[DBG]"));

			// No style was stored beforehand, so this is the value a first start writes by itself.
			QCOMPARE (sandbox.ReadSetting ("AppQStyle").toString (), QString { "Plastique" });
			QCOMPARE (sandbox.ReadSetting ("FirstStart").toString (), QString { "false" });
		}

		// The web engine is mapped by whoever shows a web view, not by the program's start,
		// also with the plug-ins that use the GUI and settings-page libraries.
		void startMapsNoWebEngine ()
		{
			Sandbox sandbox;
			QVERIFY (!sandbox.InstallProgram ({ "velnor_dravik", "velnor_fennory", "velnor_wendmark" }).isEmpty ());
			const auto process = sandbox.Start ({});
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));

			// The map exists just as long as the process runs, so it is read before Terminate.
			QFile maps { QString { "/proc/%1/maps" }.arg (process->processId ()) };
			QVERIFY (maps.open (QIODevice::ReadOnly));
			const auto& mapped = maps.readAll ();
			// These two libraries have to be mapped first of all: without them the plug-ins were
			// not loaded, and the missing web engine would prove nothing.
			QVERIFY (mapped.contains ("libvelnor_fennory.so"));
			QVERIFY (mapped.contains ("libvelnor-util-gui-qt5.so"));
			QVERIFY (!mapped.contains ("libQt5WebKit"));
			QCOMPARE (Terminate (*process), 0);
		}

		// A first start creates the table of the logins' store (a durable write) after its
		// window is shown, not before; a second start finds it.
		void firstStartCreatesTheStoreAfterTheWindow ()
		{
			const QString created = "created the table of logins";
			Sandbox sandbox;
			for (int run = 1; run <= 2; ++run)
			{
				const auto process = sandbox.Start ({});
				// Both runs append to the same debug.log, so run 1 waits for one occurrence and
				// run 2 for two. Waiting for the bare text would be satisfied at once in run 2 by
				// the line of run 1.
				QVERIFY (QTest::qWaitFor ([&] { return sandbox.ReadLog ("debug.log").count (QString::fromLatin1 (Shown)) == run; }, 60000));
				// The table comes after the window, so ending the first run on the window's line
				// alone could stop it before the table is made. The second run must not make it
				// and has nothing to wait for.
				if (run == 1)
					QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), created.toUtf8 ()));
				QCOMPARE (Terminate (*process), 0);
			}

			const auto& debug = sandbox.ReadLog ("debug.log");
			// One occurrence over both runs shows that the second start created nothing.
			QCOMPARE (debug.count (created), 1);
			QVERIFY (debug.indexOf (QString::fromLatin1 (Shown)) < debug.indexOf (created));
		}

		void cleanStartsWarnOfNothingElse_data ()
		{
			QTest::addColumn<QString> ("lang");
			QTest::newRow ("C") << "C.UTF-8";
			QTest::newRow ("English") << "en_US.UTF-8";
		}

		// A clean first start and the next one, in English, warn of nothing but the
		// sub-plug-ins whose host is not there: no translation of the English texts and no
		// colour theme installed is the normal case.
		void cleanStartsWarnOfNothingElse ()
		{
			QFETCH (QString, lang);

			Sandbox sandbox;
			sandbox.SetVariable ("LANG", lang);
			// LC_ALL overrides LANG when it has a value, so it is emptied to let the row's
			// language count.
			sandbox.SetVariable ("LC_ALL", {});
			for (int run = 1; run <= 2; ++run)
			{
				const auto process = sandbox.Start ({});
				QVERIFY (QTest::qWaitFor ([&] { return sandbox.ReadLog ("debug.log").count (QString::fromLatin1 (Shown)) == run; }, 60000));
				QCOMPARE (Terminate (*process), 0);
			}

			// Collects the offending lines instead of failing on the first, so the failure message
			// shows them together.
			QStringList spurious;
			for (const auto& line : sandbox.ReadLog ("warning.log").split ('\n', Qt::SkipEmptyParts))
				if (!line.contains ("======APPLICATION STARTUP======") &&
						// Sub-plug-ins of the messenger, network-storage, media-player and web-browser
						// hosts, which lie outside the program.
						!(line.contains ("failed to initialize because of") &&
								(line.contains ("org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin") ||
										line.contains ("org.Velnor.Plugins.Tolvek.Plugins.IProtocolPlugin") ||
										line.contains ("org.Velnor.Plugins.Cumbrel.Plugins.IStoragePlugin") ||
										line.contains ("org.Velnor.SORNEL.FiltersProvider") ||
										line.contains ("org.Velnor.SORNEL.General") ||
										line.contains (VELNOR_PLUGINCLASS_MIRVAST))) &&
						// The test's offscreen platform, not the program: it has no tray.
						!line.contains ("This plugin does not support") &&
						!line.contains ("QPlatformNativeInterface::systemTrayWindowChanged"))
					spurious << line;
			QVERIFY2 (spurious.isEmpty (), qPrintable (spurious.join ('\n')));

			// Each start names every plug-in it cannot use.
			QList<QStringList> unusable;
			// A startup line opens a new list and later failures go into the last one, so the log
			// has to begin with a startup line. The name is what stands after three bracketed
			// fields and before " failed": "[time] [0x1f] [012] Foo failed to initialize because
			// of bar" splits at "] " into four parts, part 3 starts with "Foo", and "Foo" is kept.
			for (const auto& line : sandbox.ReadLog ("warning.log").split ('\n', Qt::SkipEmptyParts))
				if (line.contains ("======APPLICATION STARTUP======"))
					unusable << QStringList {};
				else if (line.contains ("failed to initialize because of"))
					unusable.last () << line.section ("] ", 3).section (" failed", 0, 0);
			QCOMPARE (unusable.size (), 2);
			// The list has to be longer than Burst, otherwise a log cut off at that number of
			// warnings would pass unnoticed.
			QVERIFY (unusable.at (0).size () > DebugHandler::WarningLimiter::Burst);
			// Compares the order as well as the names.
			QCOMPARE (unusable.at (1), unusable.at (0));
		}

		// The folders of the user's files, settings and caches are the user's alone: on a
		// first start, and when an older version made them open to others.
		void userFoldersArePrivate_data ()
		{
			QTest::addColumn<bool> ("older");
			QTest::newRow ("first start") << false;
			QTest::newRow ("folders of an older version") << true;
		}

		void userFoldersArePrivate ()
		{
			QFETCH (bool, older);

			Sandbox sandbox;
			QVERIFY (!sandbox.InstallProgram ({ "velnor_dravik", "velnor_fennory", "velnor_wendmark" }).isEmpty ());
			const auto& velnor = sandbox.Home () + "/.velnor";
			const auto& config = sandbox.Root () + "/config/Morvane";
			const auto& cache = sandbox.Root () + "/cache/Morvane";
			const auto& networkCache = cache + "/Velnor/velnor5/network/core";
			// A folder the user gave a mode of his own keeps it.
			const auto& users = velnor + "/data/themes/mine";
			// Looks at a link itself, not at its target, and keeps the special bits beside the
			// permissions. A failed lstat gives -1, which has all bits set and is therefore
			// reported below as open, not passed over.
			const auto mode = [] (const QString& path)
			{
				struct stat st {};
				return lstat (QFile::encodeName (path).constData (), &st) ? -1 : static_cast<int> (st.st_mode & 07777);
			};
			// The tree's own folder comes first, as the iterator returns just what lies below it.
			// Hidden is needed to see folders whose names begin with a dot.
			const auto folders = [&] (const QString& tree)
			{
				QStringList dirs { tree };
				for (QDirIterator it { tree, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories }; it.hasNext (); )
					dirs << it.next ();
				return dirs;
			};
			const QStringList trees { velnor, config, cache };
			// Older versions made the folders with the umask's mode, all but ~/.velnor.
			const auto oldUmask = umask (022);
			// With umask 022, mkpath makes folders of mode 0755, the state the program has to
			// repair.
			if (older)
			{
				QVERIFY (!mkdir (QFile::encodeName (velnor).constData (), 0700));
				for (const auto& dir : { velnor + "/core", velnor + "/data/dicts/myspell", users, config, networkCache + "/data8/0" })
					QVERIFY (QDir {}.mkpath (dir));
				// 0750 differs both from the 0755 that mkpath gives and from the private 0700, so
				// the last check can tell whether the program touched it.
				QVERIFY (!chmod (QFile::encodeName (users).constData (), 0750));
			}

			const auto process = sandbox.Start ({});
			// Restored after the start and not before: the child inherits the umask, and 022 lets
			// a folder made without an explicit mode show up as open. Under a strict umask of the
			// caller the test would pass by itself.
			umask (oldUmask);
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));
			QCOMPARE (Terminate (*process), 0);

			// The walk below checks the folders it finds, so these must exist for it to mean
			// anything.
			for (const auto& dir : { velnor + "/data/themes", velnor + "/data/dicts/myspell", velnor + "/core", config,
						networkCache + "/data8/0", networkCache + "/prepared" })
				QVERIFY2 (QFileInfo { dir }.isDir (), qPrintable (dir));

			QStringList open;
			// A bit for group or others is an offence: 0755 & 077 is 055 and gets listed, 0700 &
			// 077 is 0 and passes. The user's own folder is left out here and compared on its own.
			for (const auto& tree : trees)
				for (const auto& dir : folders (tree))
					if (dir != users && (mode (dir) & 077))
						open << QString::number (mode (dir), 8) + ' ' + dir;
			QVERIFY2 (open.isEmpty (), qPrintable (open.join ('\n')));
			if (older)
				QCOMPARE (mode (users), 0750);
		}

		void sigtermEarlyInStartup ()
		{
			// The signal comes while the splash screen is up, before the event loop runs.
			Sandbox sandbox;
			const auto process = sandbox.Start ({ "--minimized" });
			const QDir runtime { sandbox.Runtime () };
			// The socket's file marks the moment: it appears before the window is shown. Sockets
			// are listed under QDir::System and not as plain files.
			QVERIFY (QTest::qWaitFor ([&runtime] { return !runtime.entryList ({ "Velnor_local_socket_*" }, QDir::System).isEmpty (); }, 60000));
			QCOMPARE (Terminate (*process), 0);
			QVERIFY (sandbox.ReadLog ("debug.log").contains ("settings written"));
		}

		void styleSetting_data ()
		{
			QTest::addColumn<QString> ("stored");
			QTest::addColumn<QString> ("applied");
			// "Default" is resolved to a real style when applied, yet the stored value must stay
			// "Default" and not be overwritten with the resolved name.
			QTest::newRow ("default") << "Default" << "fusion";
			QTest::newRow ("named") << "Windows" << "windows";
		}

		void styleSetting ()
		{
			QFETCH (QString, stored);
			QFETCH (QString, applied);

			Sandbox sandbox;
			sandbox.WriteSettings ({ { "AppQStyle", stored } });
			const auto process = sandbox.Start ({});
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));
			QCOMPARE (Terminate (*process), 0);

			QVERIFY (sandbox.ReadLog ("debug.log").contains ("style \"" + applied + "\""));
			QCOMPARE (sandbox.ReadSetting ("AppQStyle").toString (), stored);
		}

		void nologPrintsToConsole ()
		{
			Sandbox sandbox;
			const auto process = sandbox.Start ({ "--nolog" });
			QByteArray out, err;
			QVERIFY (WaitForOutput (*process, out, Shown));
			QCOMPARE (Terminate (*process), 0);
			// Standard error is drained after the end, so it holds the messages of the whole run.
			err += process->readAllStandardError ();

			const QRegularExpression line { R"(^\[DBG\] \[[^]]+\] \[0x[0-9a-f]+\] \[\d{3,}\] ======APPLICATION STARTUP======$)",
					QRegularExpression::MultilineOption };
			QVERIFY (line.match (QString::fromUtf8 (out)).hasMatch ());
			QVERIFY (err.contains ("[WRN] ["));
			QVERIFY (err.contains ("======APPLICATION STARTUP======"));
			// Output goes to pipes here, not to a terminal, so it must carry no colour sequences.
			QVERIFY (!out.contains ("\033["));
			QVERIFY (!err.contains ("\033["));
			QVERIFY (!QFile::exists (sandbox.LogFile ("debug.log")));
			QVERIFY (!QFile::exists (sandbox.LogFile ("warning.log")));
		}

		void rotationAtStartup ()
		{
			Sandbox sandbox;
			QVERIFY (QDir { sandbox.Home () }.mkpath (".velnor"));
			// resize sets the length without writing the data, so the large files cost little time
			// or space.
			const auto makeFile = [&sandbox] (const QString& name, qint64 size)
			{
				QFile file { sandbox.LogFile (name) };
				return file.open (QIODevice::WriteOnly) && file.resize (size);
			};
			// The bound is 20971520 bytes, 20 * 1024 * 1024. debug.log is exactly at it and is
			// rotated, replacing the old debug.log.0 of 10 bytes. warning.log is one byte short
			// and stays. info.log reaches the bound too, but is not rotated at all.
			QVERIFY (makeFile ("debug.log", 20971520));
			QVERIFY (makeFile ("debug.log.0", 10));
			QVERIFY (makeFile ("warning.log", 20971519));
			QVERIFY (makeFile ("info.log", 20971520));

			const auto process = sandbox.Start ({});
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), Shown));
			QCOMPARE (Terminate (*process), 0);

			QCOMPARE (QFileInfo { sandbox.LogFile ("debug.log.0") }.size (), qint64 { 20971520 });
			QVERIFY (QFileInfo { sandbox.LogFile ("debug.log") }.size () < 1024 * 1024);
			QVERIFY (!QFile::exists (sandbox.LogFile ("warning.log.0")));
			// Larger than before the start: new warnings were appended to the old file.
			QVERIFY (QFileInfo { sandbox.LogFile ("warning.log") }.size () > 20971519);
			QVERIFY (!QFile::exists (sandbox.LogFile ("info.log.0")));
		}

		void secondStartForwards ()
		{
			Sandbox sandbox;
			const auto first = sandbox.Start ({ "--nolog" });
			QByteArray out;
			QVERIFY (WaitForOutput (*first, out, Shown));

			const auto& elsewhere = sandbox.Home () + "/elsewhere";
			QVERIFY (QDir { sandbox.Home () }.mkpath ("elsewhere"));
			QFile doc { elsewhere + "/doc.txt" };
			QVERIFY (doc.open (QIODevice::WriteOnly));
			doc.close ();

			// Runs in another folder than the first instance, so the relative doc.txt has a
			// meaning just for the second one. It has to be made absolute before it is handed
			// over.
			const auto second = sandbox.Start ({ "--automatic", "http://example.com/forwarded", "doc.txt" }, elsewhere);
			QVERIFY (second->waitForFinished (60000));
			QCOMPARE (second->exitStatus (), QProcess::NormalExit);
			// Code 1 tells that the command line went to a running instance; the tests below rely
			// on it too.
			QCOMPARE (second->exitCode (), 1);

			// The list as the first instance prints it: the options unchanged, the file name with
			// its full path.
			const QByteArray list = R"(("--automatic", "http://example.com/forwarded", ")" + doc.fileName ().toUtf8 () + R"("))";
			QVERIFY2 (WaitForOutput (*first, out, list), out.constData ());
			QVERIFY (WaitForOutput (*first, out, "QUrl(\"file://" + doc.fileName ().toUtf8 () + "\")"));
			QCOMPARE (Terminate (*first), 0);
		}

		void socketInPrivateTempDir_data ()
		{
			QTest::addColumn<bool> ("foreignRuntimeDir");
			QTest::newRow ("no runtime dir") << false;
			QTest::newRow ("runtime dir of another user") << true;
		}

		void socketInPrivateTempDir ()
		{
			QFETCH (bool, foreignRuntimeDir);

			Sandbox sandbox;
			const auto& tmp = sandbox.Root () + "/tmp";
			QVERIFY (QDir {}.mkpath (tmp));
			// Giving a folder to another user needs root, so this row fails for an ordinary one.
			if (foreignRuntimeDir)
				QVERIFY (chown (QFile::encodeName (sandbox.Runtime ()).constData (), 65534, 65534) == 0);
			else
				sandbox.SetVariable ("XDG_RUNTIME_DIR", {});
			sandbox.SetVariable ("TMPDIR", tmp);

			const auto first = sandbox.Start ({ "--nolog" });
			QByteArray out;
			QVERIFY (WaitForOutput (*first, out, Shown));

			// The name carries the user's number, so users sharing one temporary directory do not
			// collide.
			const auto& dir = tmp + "/velnor-" + QString::number (getuid ());
			struct stat st {};
			QCOMPARE (::stat (QFile::encodeName (dir).constData (), &st), 0);
			QCOMPARE (st.st_mode & 07777, 0700u);
			QVERIFY (!QDir { dir }.entryList ({ "Velnor_local_socket_*" }, QDir::System).isEmpty ());
			// Nothing may be left in the runtime directory, whether it is unset or belongs to
			// someone else.
			QVERIFY (QDir { sandbox.Runtime () }.entryList (QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty ());

			// The second start has to work out the same place for the socket by itself, or it
			// would not find the first and end with 1.
			QCOMPARE (sandbox.Run ({ "http://example.com/second" }), 1);
			QVERIFY (WaitForOutput (*first, out, "http://example.com/second"));
			QCOMPARE (Terminate (*first), 0);
		}

		// Another user took the name in the shared temporary directory first: the socket
		// goes to the user's own folder instead, and a second start still finds the first.
		void foreignSocketDirFallsBack ()
		{
			Sandbox sandbox;
			// A shared temporary directory, as /tmp is, that the other user can reach.
			QTemporaryDir shared { QDir::rootPath () + "tmp/velnor-shared-XXXXXX" };
			QVERIFY (shared.isValid ());
			const auto& tmp = shared.path ();
			// QTemporaryDir makes a folder of mode 0700; 01777 lets the other user create entries
			// in it, with the sticky bit as on /tmp.
			QCOMPARE (::chmod (QFile::encodeName (tmp).constData (), 01777), 0);
			const auto& dir = tmp + "/velnor-" + QString::number (getuid ());
			// Creates the folder as user 65534, which takes root to switch to. The name is the one
			// the program itself would choose, as socketInPrivateTempDir shows.
			QCOMPARE (QProcess::execute ("setpriv",
					{ "--reuid=65534", "--regid=65534", "--clear-groups", "mkdir", "-m", "0755", dir }), 0);
			struct stat st {};
			QCOMPARE (::stat (QFile::encodeName (dir).constData (), &st), 0);
			QCOMPARE (st.st_uid, uid_t { 65534 });
			sandbox.SetVariable ("XDG_RUNTIME_DIR", {});
			sandbox.SetVariable ("TMPDIR", tmp);

			const auto first = sandbox.Start ({ "--nolog" });
			QByteArray out;
			QVERIFY (WaitForOutput (*first, out, Shown));

			const auto& own = sandbox.Home () + "/.velnor/run";
			QCOMPARE (::stat (QFile::encodeName (own).constData (), &st), 0);
			QCOMPARE (st.st_mode & 07777, 0700u);
			QCOMPARE (st.st_uid, getuid ());
			QVERIFY (!QDir { own }.entryList ({ "Velnor_local_socket_*" }, QDir::System).isEmpty ());
			// The program must not have put anything into the other user's folder.
			QVERIFY (QDir { dir }.entryList (QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty ());

			QCOMPARE (sandbox.Run ({ "http://example.com/second" }), 1);
			QVERIFY (WaitForOutput (*first, out, "http://example.com/second"));
			QCOMPARE (Terminate (*first), 0);
			// The message may have been read into out during the waits or still be unread on
			// either stream, so the three are joined.
			const auto& all = out + first->readAllStandardOutput () + first->readAllStandardError ();
			QVERIFY2 (all.contains ("refusing a temporary directory"), all.constData ());
		}

		// The core's store is written once at quit: the windows' state and every setting
		// together. A store the user changed is kept whole.
		void quitWritesTheCoreStoreOnce ()
		{
			Sandbox sandbox;
			WriteFiller (sandbox);

			const auto program = sandbox.Start ({ "--nolog" });
			QByteArray out;
			QVERIFY (WaitForOutput (*program, out, Shown));
			// A forwarded address is handled by the running event loop, so once it is printed the
			// start is over and its writes do not fall into the quit.
			QCOMPARE (sandbox.Run ({ "http://example.com/settled" }), 1);
			QVERIFY (WaitForOutput (*program, out, "http://example.com/settled"));
			QCOMPARE (Terminate (*program), 0);
			out += program->readAllStandardOutput ();

			// Cuts out the part between "quitting" and "settings written", so writes made earlier
			// in the run are not counted. The check of start also covers a missing first mark.
			const auto start = out.indexOf ("quitting");
			const auto end = out.indexOf ("settings written", start);
			QVERIFY2 (start >= 0 && end > start, out.constData ());
			const auto& quit = out.mid (start, end - start);
			const QByteArray written = "writing the settings store \"" + QFile::encodeName (sandbox.SettingsFile ()) + '"';
			// Prints the cut-out part before the comparison fails, as QCOMPARE would show nothing
			// but the two numbers.
			if (quit.count (written) != 1)
				qWarning ().noquote () << quit;
			QCOMPARE (quit.count (written), 1);

			// A key that was there before, one the start sets and one of the window's state: the
			// single write has to hold them all.
			QCOMPARE (sandbox.ReadSetting ("Filler999").toInt (), 999);
			QCOMPARE (sandbox.ReadSetting ("FirstStart").toString (), "false");
			QVERIFY (sandbox.ReadSetting ("geometry/size").isValid ());
		}

		// A start and quit on a nearly full disk (no file may grow past the store's size)
		// keeps the core's store byte for byte, and the warning names it.
		void fullDiskKeepsTheCoreStore ()
		{
			Sandbox sandbox;
			WriteFiller (sandbox);
			QFile store { sandbox.SettingsFile () };
			QVERIFY (store.open (QIODevice::ReadOnly));
			const auto& before = store.readAll ();
			store.close ();

			// The shell gets the program as $0 and the limit in bytes as $1. Ignoring XFSZ
			// survives exec, so a write past the limit fails with an error instead of killing the
			// process. Both execs keep the process number, so Terminate reaches the program
			// itself. --nolog keeps the log files from running into the limit.
			sandbox.SetProgram ("/bin/sh");
			const auto program = sandbox.Start ({ "-c", "trap '' XFSZ; exec prlimit --fsize=$1 \"$0\" --nolog",
					Sandbox::DefaultProgram (), QString::number (before.size ()) });
			QByteArray out;
			QVERIFY (WaitForOutput (*program, out, Shown));
			QCOMPARE (Terminate (*program), 0);

			QVERIFY (store.open (QIODevice::ReadOnly));
			// Compares the raw bytes, so even a rewrite with the same values in another order
			// would be noticed.
			QCOMPARE (store.readAll (), before);
			const auto& err = program->readAllStandardError ();
			const QByteArray warning = "the settings store could not be written completely, it is kept as it was: \"" +
					QFile::encodeName (sandbox.SettingsFile ()) + '"';
			QVERIFY2 (err.contains (warning), err.constData ());
		}

		void pluginOptionSkipsTheProbe ()
		{
			Sandbox sandbox;
			const auto first = sandbox.Start ({ "--nolog" });
			QByteArray out;
			QVERIFY (WaitForOutput (*first, out, Shown));

			// With --plugin the second start must come up fully beside the first, although the
			// library does not exist; a plain start would forward and end with 1.
			const auto second = sandbox.Start ({ "--nolog", "--plugin", "/no/such/libvelnor_none.so" });
			QByteArray secondOut;
			QVERIFY (WaitForOutput (*second, secondOut, Shown));

			// The running instance keeps its socket, also after the second one has gone.
			const auto firstPid = static_cast<pid_t> (first->processId ());
			QCOMPARE (ListeningPid (sandbox), firstPid);
			QCOMPARE (Terminate (*second), 0);
			QCOMPARE (ListeningPid (sandbox), firstPid);
			QCOMPARE (sandbox.Run ({ "http://example.com/still-first" }), 1);
			QVERIFY (WaitForOutput (*first, out, "http://example.com/still-first"));
			QCOMPARE (Terminate (*first), 0);
		}

		void longCommandLineIsForwardedWhole ()
		{
			Sandbox sandbox;
			const auto first = sandbox.Start ({ "--nolog" });
			QByteArray out;
			QVERIFY (WaitForOutput (*first, out, Shown));

			// Far more than a socket buffer holds.
			QStringList urls;
			// Three addresses of 100000 characters and a short prefix each, about 300 kB in one
			// message.
			for (const auto c : { 'a', 'b', 'c' })
				urls << "http://example.com/" + QString { 100000, QChar { c } };
			QCOMPARE (sandbox.Run (urls), 1);

			// Waits for the last address, which arrives complete just when everything before it
			// was read as well.
			QVERIFY (WaitForOutput (*first, out, "QUrl(\"" + urls.last ().toUtf8 () + "\")"));
			QVERIFY (!out.contains ("incomplete message"));
			QCOMPARE (Terminate (*first), 0);
		}

		void startupPassword ()
		{
			Sandbox sandbox;
			// The store holds the digest, not the password, in the form AskStartupPassword is
			// given in passwordtest.cpp.
			sandbox.WriteSettings ({ { "StartupPassword", DigestStartupPassword ("secret") } });
			const auto process = sandbox.Start ({ "--nolog" });
			QByteArray out;
			QVERIFY (WaitForOutput (*process, out, "asking for the start-up password"));
			// SIGTERM closes the dialog as a cancel would.
			QCOMPARE (Terminate (*process), 0);
			// Takes in what was printed up to the end, so a window shown after the prompt was
			// closed would be caught.
			out += process->readAllStandardOutput ();
			QVERIFY (!out.contains (Shown));
		}

		void restartWaitsForTheOldInstance ()
		{
			Sandbox sandbox;
			const auto first = sandbox.Start ({ "--nolog" });
			QByteArray out;
			QVERIFY (WaitForOutput (*first, out, Shown));
			const auto firstPid = static_cast<pid_t> (first->processId ());
			QCOMPARE (ListeningPid (sandbox), firstPid);

			const auto restarter = StartRestarter (sandbox, { "--minimized", "http://example.com/again" });

			// It keeps probing without handing anything to the old instance.
			QVERIFY (!restarter->waitForFinished (3500));
			out += first->readAllStandardOutput ();
			QVERIFY2 (!out.contains ("http://example.com/again"), out.constData ());
			QVERIFY (!out.contains ("no data read from the socket"));

			// Ending the old instance is what releases the restarter: it then starts the program
			// and ends with 0.
			QCOMPARE (Terminate (*first), 0);
			QVERIFY (restarter->waitForFinished (30000));
			QCOMPARE (restarter->exitCode (), 0);

			Relaunched relaunched;
			QVERIFY (relaunched.Find (sandbox));
			QVERIFY (relaunched.Pid () != firstPid);
			// mid (1) drops the program's own name. --restart must be gone from the rest, or the
			// new process would be a restarter again, while the other arguments keep their order.
			const auto& cmdline = CommandLineOf (relaunched.Pid ());
			QVERIFY2 (cmdline.mid (1) == (QStringList { "--minimized", "http://example.com/again" }),
					qPrintable (cmdline.join (' ')));

			// Shows that --minimized took effect in the new instance and was not just passed
			// along.
			QVERIFY (WaitForFile (sandbox.LogFile ("debug.log"), "the main window is hidden"));
			QVERIFY (relaunched.Stop ());
			QCOMPARE (ListeningPid (sandbox), 0);
			QVERIFY (sandbox.ReadLog ("debug.log").contains ("settings written"));
		}

		void restartWaitsForTheOldProcess ()
		{
			if (QStandardPaths::findExecutable ("python3").isEmpty ())
				QSKIP ("needs python3 to stand for the old instance");

			Sandbox sandbox;
			// Python puts the arguments after the script from argv [1] on: the socket's path, then
			// "hold", which makes it wait for a second line instead of sleeping. GetSocketName
			// gives the name the program looks for.
			QProcess old;
			old.start ("python3", { "-c", QuittingInstance, sandbox.Runtime () + '/' + GetSocketName (), "hold" });
			QVERIFY (old.waitForStarted ());
			QByteArray oldOut;
			QVERIFY (WaitForOutput (old, oldOut, "listening"));

			const auto restarter = StartRestarter (sandbox, { "--minimized" });
			QVERIFY (!restarter->waitForFinished (1500));

			old.write ("quit\n");
			// Printed after the socket's file has been removed, so from here on a probe finds
			// nothing and just the process itself is left to wait for.
			QVERIFY (WaitForOutput (old, oldOut, "dropped"));

			// The socket is gone, the process is not (it stays until told): no new instance yet.
			QVERIFY (!restarter->waitForFinished (2000));
			QVERIFY (old.state () != QProcess::NotRunning);
			old.write ("exit\n");
			QVERIFY (old.waitForFinished (10000));
			QVERIFY (restarter->waitForFinished (30000));
			QCOMPARE (restarter->exitCode (), 0);

			Relaunched relaunched;
			QVERIFY (relaunched.Find (sandbox));
			QVERIFY (relaunched.Stop ());
		}
	};
}

// The test has no windows of its own, they belong to the child processes, so an application object
// without GUI is enough.
QTEST_GUILESS_MAIN (Velnor::ProgramTest)
#include "programtest.moc"
