/*
 * Tests the command line of the crash handler from two sides. The rejected and startsGdb tests run
 * the built program in a sandbox and check its exit code and output, or the arguments with which
 * it started gdb; the parsed test calls ParseCommandLine directly. Each takes its rows from the
 * function of the same name ending in "_data". A fake gdb takes the place of the real one, so the
 * pid 4242 need not exist.
 */
#include <QtTest>
#include <tests/support/childprocess.h>
#include <plugins/faltrane/crashprocess/crashcmdline.h>
#include "fakegdb.h"

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		const QByteArray HelpHead = "Velnor (https://velnor.morvane.org)\n\n"
				"This is the crash handler process and it is not intended to be run manually.\n\n"
				"Known options:\n";
	}

	class CmdLineTest : public QObject
	{
		Q_OBJECT
	private slots:
		void rejected_data ()
		{
			QTest::addColumn<QStringList> ("args");
			// The text expected ahead of the help. Where it is empty, the output must begin with
			// the help itself, without any complaint.
			QTest::addColumn<QByteArray> ("before");

			QTest::newRow ("help alone") << QStringList { "--help" } << QByteArray {};
			QTest::newRow ("help before the required check")
					<< QStringList { "--help", "--version", "1" } << QByteArray {};
			QTest::newRow ("pid missing")
					<< QStringList { "--path", "/opt/velnor-qt5", "--version", "1.0" }
					<< QByteArray { "required option missing\nthe option '--pid' is required but missing\n" };
			QTest::newRow ("pid no number")
					<< QStringList { "--pid", "abc", "--path", "/opt/velnor-qt5", "--version", "1.0" }
					<< QByteArray { "invalid options\nthe argument ('abc') for option '--pid' is invalid\n" };
			QTest::newRow ("signal no number")
					<< QStringList { "--signal=segv", "--pid", "1", "--path", "/x", "--version", "1.0" }
					<< QByteArray { "invalid options\nthe argument ('segv') for option '--signal' is invalid\n" };
		}

		// Each ends with the help and exit code 3, before any window.
		void rejected ()
		{
			QFETCH (QStringList, args);
			QFETCH (QByteArray, before);

			Sandbox sandbox;
			sandbox.SetProgram (CRASHPROCESS_PROGRAM);
			QByteArray out;
			QCOMPARE (sandbox.Run (args, &out), 3);
			// Only the beginning is compared byte for byte. Of the option list that follows, just
			// the option names and one description are looked for, so its layout is free to
			// change.
			QVERIFY2 (out.startsWith (before + HelpHead), out.constData ());
			for (const auto& option : { "--signal arg", "--pid arg", "--path arg", "--version arg",
					"--cmdline arg", "--exception-info arg", "--help " })
				QVERIFY (out.contains (option));
			QVERIFY (out.contains ("the PID of the crashed process"));
		}

		void parsed_data ()
		{
			QTest::addColumn<QStringList> ("args");
			QTest::addColumn<int> ("signal");
			QTest::addColumn<QString> ("cmdline");
			QTest::addColumn<QString> ("exInfo");

			const QStringList required { "--pid", "4242", "--path", "/opt/velnor/velnor-qt5", "--version", "0.6.70" };
			// The exception text is passed as base64, which lets line breaks and non-ASCII bytes
			// travel in an argument unchanged.
			QTest::newRow ("all six")
					<< required + QStringList { "--signal", "11", "--cmdline", "-P \"/tmp/a b\"",
							"--exception-info", QByteArray { "Code: 0xb\n\xc3\xa4" }.toBase64 () }
					<< 11 << "-P \"/tmp/a b\"" << QString::fromUtf8 ("Code: 0xb\n\xc3\xa4");
			QTest::newRow ("equals signs, unknown options ignored")
					<< QStringList { "--foo=bar", "--pid=4242", "--path=/opt/velnor/velnor-qt5",
							"--bar=1", "--version=0.6.70", "--signal=6" }
					<< 6 << QString {} << QString {};
			// The length is given because the constructor would otherwise stop at the zero byte: 4
			// for "Code", 1 for the zero and 4 for "junk" make 9.
			QTest::newRow ("exception text up to a zero byte")
					<< required + QStringList { "--exception-info", QByteArray { "Code\0junk", 9 }.toBase64 () }
					<< 0 << QString {} << "Code";
			QTest::newRow ("optional ones absent") << required << 0 << QString {} << QString {};
		}

		void parsed ()
		{
			QFETCH (QStringList, args);
			QFETCH (int, signal);
			QFETCH (QString, cmdline);
			QFETCH (QString, exInfo);

			// argv only points into this storage, so it is filled completely before the pointers
			// are taken and lives until the call is over. The first entry is the program name, as
			// in main.
			std::vector<QByteArray> storage { "vn_faltrane_crashprocess-qt5" };
			for (const auto& arg : args)
				storage.push_back (arg.toUtf8 ());
			std::vector<char*> argv;
			for (auto& arg : storage)
				argv.push_back (arg.data ());

			const auto& result = ParseCommandLine (static_cast<int> (argv.size ()), argv.data ());
			QCOMPARE (result.Signal_, signal);
			// The rows all pass the same pid, path and version, so these are compared with fixed
			// values instead of columns.
			QCOMPARE (result.PID_, quint64 { 4242 });
			QCOMPARE (result.AppPath_, QString { "/opt/velnor/velnor-qt5" });
			QCOMPARE (result.Version_, QString { "0.6.70" });
			QCOMPARE (result.Cmdline_, cmdline);
			QCOMPARE (result.ExInfo_, exInfo);
		}

		void startsGdb_data ()
		{
			QTest::addColumn<bool> ("dataDir");
			QTest::addColumn<QString> ("path");
			QTest::newRow ("no data directory") << false << "/opt/velnor/velnor-qt5";
			QTest::newRow ("data directory beside the program") << true << "/opt/velnor/velnor-qt5";
			// Read as an option it would make gdb run a command.
			QTest::newRow ("a path that looks like an option") << true << "--eval-command=shell touch owned";
		}

		// An unknown option is ignored: the dialog comes up and attaches gdb to the pid.
		// The program is given after "--", so gdb never reads it as an option.
		void startsGdb ()
		{
			QFETCH (bool, dataDir);
			QFETCH (QString, path);

			// A copy of the program in a directory of its own, to give it a share/gdb.
			QTemporaryDir appDir;
			const auto& program = appDir.filePath ("vn_faltrane_crashprocess-qt5");
			QVERIFY (QFile::copy (CRASHPROCESS_PROGRAM, program));
			// An empty directory is enough, since the launcher only asks whether it exists.
			if (dataDir)
				QVERIFY (QDir { appDir.path () }.mkpath ("share/gdb"));

			FakeGdb gdb;
			Sandbox sandbox;
			sandbox.SetProgram (program);
			// The fake's directory comes first, so its gdb is the one found, and the old PATH
			// behind it still serves the tools that its script calls.
			sandbox.SetVariable ("PATH", gdb.SearchPath ());
			const auto& child = sandbox.Start ({ "--foo=bar", "--pid", "4242",
					"--path", path, "--version", "1.0", "--signal", "11" });
			// The arguments that the fake records are the sign that the dialog has come as far as
			// starting gdb.
			QVERIFY (WaitForFile (gdb.ArgsFile (), "4242"));

			QStringList expected { "-nw", "-n", "-q", "-p", "4242" };
			if (dataDir)
				expected << "--data-directory" << appDir.filePath ("share/gdb");
			expected << "--" << path;
			QCOMPARE (gdb.Args (), expected);
			// The unknown option has not made the program exit: it still runs with its dialog
			// open, which is why it is killed below.
			QCOMPARE (child->state (), QProcess::Running);

			child->kill ();
			child->waitForFinished ();
		}
	};
}

// The dialog appears only in the child process, so this one needs no QApplication.
QTEST_GUILESS_MAIN (Velnor::Faltrane::CrashProcess::CmdLineTest)
#include "cmdlinetest.moc"
