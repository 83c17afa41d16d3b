/*
 * Drives the real crash dialog with a fake gdb on PATH and a restart fixture in the role of the
 * crashed program, and checks the report, the buttons, the written files and the restart. Before
 * each test, init sets up a new gdb, a new record directory and a home without stored reports;
 * cleanup removes a dialog that is still open and restores PATH. A test usually sets gdb's output,
 * opens the dialog, waits for Ok to be enabled and then clicks.
 */
#include <QtTest>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <tests/support/childprocess.h>
#include <tests/support/modalanswerer.h>
#include <util/sys/sysinfo.h>
#include <plugins/faltrane/crashprocess/crashdialog.h>
#include "fakegdb.h"

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		// Holds a case for each step that the text goes through: a dot line to drop, two wrapped
		// frames to join, and in thread 1 two frames above the signal marker that must be cut out.
		// Thread 2 has no marker and keeps its frame. "Foo<b>" would lose its "<b>" if the report
		// were taken for HTML.
		const QByteArray Backtrace = R"(
[New LWP 43]
....
Thread 2 (Thread 0x7f01 (LWP 43) "worker"):
#0  0x00007f3a in poll () from /lib/x86_64-linux-gnu/libc.so.6
Thread 1 (Thread 0x7f00 (LWP 42) "velnor-qt5"):
#0  0x00007f3b in pause () from /lib/x86_64-linux-gnu/libc.so.6
#1  0x000055d1 in Velnor::Faltrane::WaitForReport (
    pid=42) at crashhandler.cpp:40
#2  <signal handler called>
#3  0x000055d2 in Foo<b>::bar (this=0x0,
    n=1) at foo.cpp:3
#4  0x000055d3 in main () at main.cpp:9
[Inferior 1 (process 42) killed]
)";

		CrashCmdLine MakeCmdLine (const QString& exInfo = {})
		{
			CrashCmdLine cmdLine;
			cmdLine.Signal_ = 11;
			cmdLine.PID_ = 42;
			cmdLine.AppPath_ = RESTART_FIXTURE;
			cmdLine.Version_ = "0.6.70-3-gabcdef";
			// Three cases of quoting: quotes keep the blank inside "/tmp/my plugins", two blanks
			// in a row separate just once, and three quotes in a row stand for one literal quote,
			// so it"""s becomes it"s. RestartArgs holds the result.
			cmdLine.Cmdline_ = "--plain -P \"/tmp/my plugins\"  it\"\"\"s";
			cmdLine.ExInfo_ = exInfo;
			return cmdLine;
		}

		const QStringList RestartArgs { "--plain", "-P", "/tmp/my plugins", "it\"s", "--restart" };

		// The report down to the heading of the backtrace. The exception part brings its own
		// heading and blank lines, so an empty one leaves no trace of the section. The system's
		// name and version are asked for here, since they differ between machines.
		QString Head (const QString& exceptionPart)
		{
			const auto& os = Util::SysInfo::GetOSInfo ();
			return "=== SYSTEM INFO ===\n"
					"Offending signal: 11\n"
					"App path: " RESTART_FIXTURE "\n"
					"App version: 0.6.70-3-gabcdef\n"
					"Qt version (build-time): " QT_VERSION_STR "\n"
					"Qt version (runtime): " + QString { qVersion () } + "\n"
					"OS: " + os.OsName_ + "\n"
					"OS version: " + os.OsVersion_ + "\n" +
					exceptionPart +
					"\n\n=== BACKTRACE ===";
		}

		QString Shown (QDialog *dialog)
		{
			// The widgets are looked up by object name; after a renaming in the dialog, findChild
			// returns null here.
			return dialog->findChild<QTextBrowser*> ("TraceDisplay_")->toPlainText ();
		}

		QPushButton* Button (QDialog *dialog, QDialogButtonBox::StandardButton which)
		{
			return dialog->findChild<QDialogButtonBox*> ("DialogButtons_")->button (which);
		}

		QPushButton* Button (QDialog *dialog, const char *name)
		{
			return dialog->findChild<QPushButton*> (name);
		}

		bool WaitForGdb (QDialog *dialog)
		{
			// Ok is enabled only after gdb has run and ended, so it serves as the sign for that.
			// When gdb cannot be started Ok stays disabled, and this wait would run to its limit
			// of 30 seconds.
			return QTest::qWaitFor ([dialog] { return Button (dialog, QDialogButtonBox::Ok)->isEnabled (); }, 30000);
		}

		QStringList ReadRecord (const QString& path)
		{
			QFile file { path };
			if (!file.open (QIODevice::ReadOnly))
				return {};
			QStringList args;
			// Each argument in the record ends with a zero byte, so the split leaves an empty
			// element behind the last one: "a", zero, "b", zero gives "a", "b" and "". That
			// element is dropped below.
			for (const auto& arg : file.readAll ().split ('\0'))
				args << QString::fromUtf8 (arg);
			args.removeLast ();
			return args;
		}

		QDir CrashReports ()
		{
			return QDir { QDir::homePath () + "/.velnor/sprindle/crashreports" };
		}

		// Clicks Ok on the critical box that tells the file could not be written.
		std::function<void (QWidget*)> AnswerFileError (QString *text)
		{
			// The text is stored only when the box appears, so the caller's string must live until
			// then. If a check in here fails, the string stays empty and the caller's own check of
			// it fails as well.
			return [text] (QWidget *modal)
			{
				const auto box = qobject_cast<QMessageBox*> (modal);
				QVERIFY (box);
				QCOMPARE (box->icon (), QMessageBox::Critical);
				QCOMPARE (box->windowTitle (), QString { "Velnor" });
				*text = box->text ();
				box->button (QMessageBox::Ok)->click ();
			};
		}
	}

	class CrashDialogTest : public QObject
	{
		Q_OBJECT

		QByteArray Path_;
		std::unique_ptr<FakeGdb> Gdb_;
		std::unique_ptr<QTemporaryDir> Records_;
		// Turns null when the dialog deletes itself after closing, which is what the tests wait
		// for.
		QPointer<CrashDialog> Dialog_;

		// Where the restart fixture writes the arguments of its next start.
		QString Record (const QString& name = "restart")
		{
			const auto& path = Records_->filePath (name);
			// The restarted program inherits this variable from the test process. A later call
			// changes it only for programs started after that.
			qputenv ("RESTART_RECORD", path.toUtf8 ());
			return path;
		}

		CrashDialog* Open (const CrashCmdLine& cmdLine = MakeCmdLine ())
		{
			Dialog_ = new CrashDialog { cmdLine };
			return Dialog_;
		}
	private slots:
		void initTestCase ()
		{
			// The tests close their only window again and again, which would otherwise ask the
			// application to quit in the middle of the run.
			QApplication::setQuitOnLastWindowClosed (false);
			// Taken before the first Install and put back after each test, so the directories of
			// old fakes do not pile up in PATH.
			Path_ = qgetenv ("PATH");
		}

		void init ()
		{
			Gdb_ = std::make_unique<FakeGdb> ();
			Gdb_->Install ();
			Records_ = std::make_unique<QTemporaryDir> ();
			Record ();
			// Logs of an earlier test would upset the file counts, and crashReportsUnavailable
			// leaves a regular file where the folder belongs.
			QDir { QDir::homePath () + "/.velnor" }.removeRecursively ();
		}

		void cleanup ()
		{
			// Some tests, such as reportHead, leave their dialog open. For one that has already
			// deleted itself the pointer is null and nothing happens.
			delete Dialog_;
			qputenv ("PATH", Path_);
		}

		void reportHead_data ()
		{
			QTest::addColumn<QString> ("exInfo");
			QTest::addColumn<QString> ("exceptionPart");

			QTest::newRow ("exception text trimmed")
					<< "\n Code: 0xc0000005\nAddress: 0x10\nRead to/from address 0x10 \n"
					<< "\n\n=== EXCEPTION INFO ===\nCode: 0xc0000005\nAddress: 0x10\nRead to/from address 0x10\n";
			// A text of nothing but white space still brings the heading, with nothing below it;
			// only an empty text leaves the section out.
			QTest::newRow ("white space only") << " \n\t " << "\n\n=== EXCEPTION INFO ===\n\n";
			QTest::newRow ("no exception text") << "" << "";
		}

		void reportHead ()
		{
			QFETCH (QString, exInfo);
			QFETCH (QString, exceptionPart);

			// No output is set, so the exit code follows the head directly. A code other than 0
			// shows that gdb's own code is reported.
			Gdb_->SetExitCode (3);
			const auto dialog = Open (MakeCmdLine (exInfo));
			QVERIFY (WaitForGdb (dialog));
			// Compared line by line, so that a failure names the first line that differs.
			QCOMPARE (Shown (dialog).split ('\n'), (Head (exceptionPart) + "\n\n\nGDB exited with code 3").split ('\n'));
		}

		// gdb's lines arrive cleaned; once it ends the handler's frames are cut out.
		void backtrace ()
		{
			Gdb_->SetOutput (Backtrace);
			const auto dialog = Open ();
			QVERIFY (dialog->isVisible ());
			QCOMPARE (dialog->windowTitle (), QString { "Crash" });

			// Only Cancel works while gdb runs.
			QVERIFY (!Button (dialog, QDialogButtonBox::Ok)->isEnabled ());
			QVERIFY (Button (dialog, QDialogButtonBox::Cancel)->isEnabled ());
			for (const auto name : { "Reload_", "Copy_", "Save_" })
				QVERIFY (!Button (dialog, name)->isEnabled ());

			QVERIFY (WaitForGdb (dialog));
			for (const auto name : { "Reload_", "Copy_", "Save_" })
				QVERIFY (Button (dialog, name)->isEnabled ());

			// Missing from here are the dot line and the frames #0 and #1 of thread 1. The
			// remaining frames keep their numbers, so that thread now begins with #2.
			const auto& backtrace = QStringList
			{
				"[New LWP 43]",
				R"(Thread 2 (Thread 0x7f01 (LWP 43) "worker"):)",
				"#0  0x00007f3a in poll () from /lib/x86_64-linux-gnu/libc.so.6",
				R"(Thread 1 (Thread 0x7f00 (LWP 42) "velnor-qt5"):)",
				"#2  <signal handler called>",
				"#3  0x000055d2 in Foo<b>::bar (this=0x0, n=1) at foo.cpp:3",
				"#4  0x000055d3 in main () at main.cpp:9",
				"[Inferior 1 (process 42) killed]"
			}.join ('\n');
			const auto& expected = Head ({}) + "\n" + backtrace + "\n\n\nGDB exited with code 0";
			QCOMPARE (Shown (dialog), expected);

			Button (dialog, "Copy_")->click ();
			QCOMPARE (QApplication::clipboard ()->text (), expected);

			// Reload starts over.
			Gdb_->SetOutput ("#0  main () at main.cpp:9\n");
			Button (dialog, "Reload_")->click ();
			QVERIFY (!Button (dialog, QDialogButtonBox::Ok)->isEnabled ());
			QVERIFY (WaitForGdb (dialog));
			QCOMPARE (Shown (dialog), Head ({}) + "\n#0  main () at main.cpp:9\n\n\nGDB exited with code 0");
		}

		// Ok stores the report as shown, UTF-8 without a byte-order mark, and closes.
		void acceptWritesCrashLog ()
		{
			// The added frame has a non-ASCII letter in its function and file name, which takes
			// two bytes in UTF-8; a log in another encoding would not match.
			Gdb_->SetOutput (Backtrace + "#5  0x1 in \xc3\xa4rger () at \xc3\xa4.cpp:1\n");
			const auto dialog = Open ();
			QVERIFY (WaitForGdb (dialog));
			// Taken before the click, because the dialog and its text are gone afterwards.
			const auto& shown = Shown (dialog);
			QVERIFY (shown.contains ("Foo<b>::bar"));
			QVERIFY (shown.contains (QString::fromUtf8 ("\xc3\xa4rger")));

			// The file name holds whole seconds: a log written at 5.9 seconds is stamped 5, which
			// lies before a start at 5.7. One second of margin covers this.
			const auto& before = QDateTime::currentDateTime ().addSecs (-1);
			Button (dialog, QDialogButtonBox::Ok)->click ();
			QTRY_VERIFY (!Dialog_);

			const auto& names = CrashReports ().entryList (QDir::Files);
			QCOMPARE (names.size (), 1);
			QVERIFY (QRegularExpression { R"(^vn_crash_\d\d_\d\d_\d\d-\d\d_\d\d_\d\d\.log$)" }
					.match (names.first ()).hasMatch ());
			// "vn_crash_" has 9 characters and the stamp behind it 17. Its year has two digits, so
			// the "20" in front completes it for parsing.
			const auto& stamp = QDateTime::fromString ("20" + names.first ().mid (9, 17), "yyyy_MM_dd-hh_mm_ss");
			QVERIFY (stamp >= before && stamp <= QDateTime::currentDateTime ());

			QFile file { CrashReports ().filePath (names.first ()) };
			QVERIFY (file.open (QIODevice::ReadOnly));
			const auto& bytes = file.readAll ();
			QVERIFY (!bytes.startsWith ("\xef\xbb\xbf"));
			QCOMPARE (bytes, shown.toUtf8 ());

			// The log and the folder are the user's own.
			QCOMPARE (file.permissions (), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
			QCOMPARE (QFile::permissions (CrashReports ().path ()),
					QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
					QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
		}

		void saveThenAccept ()
		{
			Gdb_->SetOutput (Backtrace);
			const auto dialog = Open ();
			QVERIFY (WaitForGdb (dialog));

			const auto& target = QDir::home ().filePath ("saved.log");
			QString proposed;
			// The file dialog is modal and opens during the click, so its answer has to be in
			// place before that.
			TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						const auto picker = qobject_cast<QFileDialog*> (modal);
						QVERIFY (picker);
						QCOMPARE (picker->windowTitle (), QString { "Save crash info" });
						proposed = picker->selectedFiles ().value (0);
						picker->selectFile (target);
						// accept is protected in QFileDialog but public in QDialog. The call is
						// virtual, so the file dialog's own version still runs.
						static_cast<QDialog*> (picker)->accept ();
					});
			Button (dialog, "Save_")->click ();
			QVERIFY (QRegularExpression { "^" + QRegularExpression::escape (QDir::homePath ()) +
					R"(/vn_crash_[\d_-]+\.log$)" }.match (proposed).hasMatch ());

			QFile saved { target };
			QVERIFY (saved.open (QIODevice::ReadOnly));
			QCOMPARE (saved.readAll (), Shown (dialog).toUtf8 ());

			Button (dialog, QDialogButtonBox::Ok)->click ();
			QTRY_VERIFY (!Dialog_);
			// A copy saved by hand does not replace the stored log: Ok writes that one all the
			// same.
			QCOMPARE (CrashReports ().entryList (QDir::Files).size (), 1);
		}

		// A Save target that is a directory: the critical box, and nothing is written there.
		void saveTargetDirectory ()
		{
			const auto dialog = Open ();
			QVERIFY (WaitForGdb (dialog));

			const auto& target = QDir::home ().filePath ("a-directory");
			QVERIFY (QDir::home ().mkdir ("a-directory"));
			QString error;
			TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						const auto picker = qobject_cast<QFileDialog*> (modal);
						QVERIFY (picker);
						// The error box comes only after the file dialog has closed, so its answer
						// is registered from within the first one.
						TestSupport::AnswerNextModal (AnswerFileError (&error));
						picker->selectFile (target);
						// accept would enter a chosen directory instead of returning it; done
						// closes the file dialog with the directory as the result.
						static_cast<QDialog*> (picker)->done (QDialog::Accepted);
					});
			Button (dialog, "Save_")->click ();
			QTRY_VERIFY (!error.isEmpty ());
			QVERIFY2 (error.startsWith ("Cannot open file: "), qPrintable (error));
			QVERIFY (QDir { target }.isEmpty ());
			// A failed save leaves the dialog open, so another target can still be chosen.
			QVERIFY (Dialog_);
		}

		// "sprindle" is a regular file: the box, and Ok still closes (and restarts).
		void crashReportsUnavailable ()
		{
			const auto& record = Record ();
			const auto dialog = Open ();
			QVERIFY (WaitForGdb (dialog));

			QVERIFY (QDir::home ().mkpath (".velnor"));
			QFile sprindle { QDir::homePath () + "/.velnor/sprindle" };
			// No directory can be created below a regular file, whatever rights the user has, so
			// this fails for root too.
			QVERIFY (sprindle.open (QIODevice::WriteOnly));
			sprindle.close ();

			QString error;
			TestSupport::AnswerNextModal (AnswerFileError (&error));
			Button (dialog, QDialogButtonBox::Ok)->click ();
			QVERIFY2 (error.startsWith ("Cannot open file: Could not create "), qPrintable (error));
			QTRY_VERIFY (!Dialog_);
			QVERIFY (WaitForFile (record, "--restart"));
			QVERIFY (QFileInfo { sprindle.fileName () }.isFile ());
		}

		void restart_data ()
		{
			QTest::addColumn<QString> ("how");
			QTest::newRow ("Ok") << "ok";
			QTest::newRow ("Cancel") << "cancel";
			QTest::newRow ("close button") << "close";
		}

		// Every way of closing restarts the program with its old arguments and "--restart".
		void restart ()
		{
			QFETCH (QString, how);

			const auto& record = Record ();
			const auto dialog = Open ();
			QVERIFY (WaitForGdb (dialog));
			QVERIFY (dialog->findChild<QCheckBox*> ("RestartBox_")->isChecked ());

			if (how == "ok")
				Button (dialog, QDialogButtonBox::Ok)->click ();
			else if (how == "cancel")
				Button (dialog, QDialogButtonBox::Cancel)->click ();
			else
				dialog->close ();
			QTRY_VERIFY (!Dialog_);

			// "--restart" is the last argument, so waiting for it lets the ones before it arrive
			// as well.
			QVERIFY (WaitForFile (record, "--restart"));
			QCOMPARE (ReadRecord (record), RestartArgs);
		}

		void noRestartWhenUnchecked ()
		{
			// The two dialogs get records of their own, so a restart by the second cannot be taken
			// for one by the first.
			const auto& unchecked = Record ("unchecked");
			auto dialog = Open ();
			QVERIFY (WaitForGdb (dialog));
			dialog->findChild<QCheckBox*> ("RestartBox_")->setChecked (false);
			Button (dialog, QDialogButtonBox::Cancel)->click ();
			QTRY_VERIFY (!Dialog_);

			// A checked dialog closed afterwards shows that a restart would have come by now.
			const auto& checked = Record ("checked");
			dialog = Open ();
			QVERIFY (WaitForGdb (dialog));
			dialog->close ();
			QVERIFY (WaitForFile (checked, "--restart"));
			QVERIFY (!QFile::exists (unchecked));
		}

		// Without gdb the report says so; only Cancel works, and closing still restarts.
		void gdbMissing ()
		{
			QTemporaryDir empty;
			// With only an empty directory on PATH, gdb cannot be started. QProcess then reports
			// an error but never emits finished, so nothing enables Ok.
			qputenv ("PATH", empty.path ().toUtf8 ());
			const auto& record = Record ();

			const auto dialog = Open ();
			QTRY_VERIFY (Shown (dialog).contains ("GDB crashed :("));
			const auto& lines = Shown (dialog).split ('\n');
			QVERIFY (lines.size () >= 3);
			QCOMPARE (lines.mid (lines.size () - 3, 2), (QStringList { "", "GDB crashed :(" }));
			// Error code 0 is QProcess::FailedToStart, and the exit code is 0 because no process
			// ran. The error string depends on the system, so only the text around it is checked.
			QVERIFY2 (lines.last ().startsWith ("Exit code: 0; error code: 0; error string: "), qPrintable (lines.last ()));
			QVERIFY (lines.last ().endsWith ('.'));
			QVERIFY (Shown (dialog).startsWith (Head ({}) + "\n\n\nGDB crashed :("));

			// Leaves time for a late signal that would wrongly enable the buttons.
			QTest::qWait (200);
			QVERIFY (!Button (dialog, QDialogButtonBox::Ok)->isEnabled ());
			QVERIFY (!Button (dialog, "Save_")->isEnabled ());
			QVERIFY (Button (dialog, QDialogButtonBox::Cancel)->isEnabled ());

			dialog->close ();
			QTRY_VERIFY (!Dialog_);
			QVERIFY (WaitForFile (record, "--restart"));
			QCOMPARE (ReadRecord (record), RestartArgs);
		}
	};
}

QTEST_MAIN (Velnor::Faltrane::CrashProcess::CrashDialogTest)
#include "crashdialogtest.moc"
