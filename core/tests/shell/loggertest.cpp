/*
 * Writes lines through the logger and reads the files in .velnor under the home directory back to
 * see what arrived where. The files are shared and grow from test to test, so later tests look at
 * the last lines or count from a size taken beforehand. numbersAndFormat needs an untouched
 * debug.log and fresh numbering, so it has to stay the first test. The rotation tests work in
 * directories of their own.
 */
#include <QtTest>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <shell/debugmessagehandler.h>
#include <shell/warninglimiter.h>

namespace Velnor
{
	class LoggerTest : public QObject
	{
		Q_OBJECT

		QString Dir_;

		// A file that cannot be opened gives an empty list, the same as an empty file. Passing the
		// size keeps text that follows a zero byte.
		QStringList ReadLines (const QString& name) const
		{
			QFile file { Dir_ + '/' + name };
			if (!file.open (QIODevice::ReadOnly))
				return {};
			const auto& data = file.readAll ();
			return QString::fromUtf8 (data.constData (), data.size ()).split ('\n', Qt::SkipEmptyParts);
		}

		static void MakeFile (const QString& path, qint64 size)
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly | QIODevice::Truncate));
			// Sets the size without writing data, so a 20 MiB log costs little.
			QVERIFY (file.resize (size));
		}
	private slots:
		void initTestCase ()
		{
			Dir_ = QDir::homePath () + "/.velnor";
			QVERIFY (QDir::home ().mkpath (".velnor"));
		}

		// Runs first: the numbering of a fresh process starts at 000.
		void numbersAndFormat ()
		{
			using namespace DebugHandler;
			for (int i = 0; i < 8; ++i)
				WriteLogLine (QtDebugMsg, "debug " + QByteArray::number (i), DWFNone);

			const auto& lines = ReadLines ("debug.log");
			QCOMPARE (lines.size (), 8);

			// The groups are time, thread, line number and text. The number has at least three
			// digits and may grow beyond them.
			const QRegularExpression format { R"(^\[(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\.\d{3})\] \[0x([0-9a-f]+)\] \[(\d{3,})\] (.*)$)" };
			const auto& first = format.match (lines.first ());
			QVERIFY2 (first.hasMatch (), qPrintable (lines.first ()));
			QCOMPARE (first.captured (3), QString { "000" });
			QCOMPARE (first.captured (4), QString { "debug 0" });
			QVERIFY (QDateTime::fromString (first.captured (1), "dd.MM.yyyy HH:mm:ss.zzz").isValid ());
			QCOMPARE (first.captured (2).toULongLong (nullptr, 16),
					reinterpret_cast<quintptr> (QThread::currentThread ()));
			QVERIFY (!first.captured (2).startsWith ('0'));
			QCOMPARE (format.match (lines.last ()).captured (3), QString { "007" });
		}

		void levelsGoToTheirFiles_data ()
		{
			QTest::addColumn<int> ("type");
			QTest::addColumn<QString> ("file");
			QTest::newRow ("info") << static_cast<int> (QtInfoMsg) << "info.log";
			QTest::newRow ("warning") << static_cast<int> (QtWarningMsg) << "warning.log";
			QTest::newRow ("critical") << static_cast<int> (QtCriticalMsg) << "critical.log";
			QTest::newRow ("fatal") << static_cast<int> (QtFatalMsg) << "fatal.log";
			QTest::newRow ("unknown") << 6 << "unknown.log";
		}

		void levelsGoToTheirFiles ()
		{
			QFETCH (int, type);
			QFETCH (QString, file);

			const auto& debugBefore = ReadLines ("debug.log");
			const QByteArray text = "level message " + file.toUtf8 ();
			DebugHandler::WriteLogLine (static_cast<QtMsgType> (type), text, DebugHandler::DWFNone);

			const auto& lines = ReadLines (file);
			QVERIFY (!lines.isEmpty ());
			QVERIFY (lines.last ().endsWith ("] " + text));
			QVERIFY (!lines.last ().contains ("[WRN]"));
			QCOMPARE (ReadLines ("debug.log"), debugBefore);
		}

		void messageKeepsEveryByte ()
		{
			// The size is given because the text has a zero byte inside: 6 + 1 + 6 + 2 bytes are
			// 15, with the last letter taking two in UTF-8.
			const QByteArray text { "before\0after \xc3\xa4", 15 };
			DebugHandler::WriteLogLine (QtDebugMsg, text, DebugHandler::DWFNone);
			QVERIFY (ReadLines ("debug.log").last ().endsWith ("] " + QString::fromUtf8 (text.constData (), text.size ())));
		}

		void backtraceFlagChangesNothing ()
		{
			using namespace DebugHandler;
			WriteLogLine (QtCriticalMsg, "plain", DWFNone);
			WriteLogLine (QtCriticalMsg, "with backtrace", BacktraceFlag);

			const auto& lines = ReadLines ("critical.log");
			QVERIFY (lines.size () >= 2);
			const QRegularExpression prefix { R"(^\[[^]]+\] \[0x[0-9a-f]+\] \[\d{3,}\] )" };
			// The calls must have written one line apiece, or the last two would not be these. The
			// prefix is cut off because the line numbers differ.
			auto plain = lines.at (lines.size () - 2);
			auto traced = lines.last ();
			QVERIFY (prefix.match (traced).hasMatch ());
			QCOMPARE (plain.remove (prefix), QString { "plain" });
			QCOMPARE (traced.remove (prefix), QString { "with backtrace" });
		}

		void suppressedTimerMessage ()
		{
			using namespace DebugHandler;
			// This exact text is left out of the log, while one more character at the end lets it
			// through. The left-out line takes no number either: if "before" is 041, the next line
			// written is 042.
			const QByteArray text = "QObject::startTimer: QTimer can only be used with threads started with QThread";
			WriteLogLine (QtWarningMsg, "before", DWFNone);
			WriteLogLine (QtWarningMsg, text, DWFNone);
			WriteLogLine (QtWarningMsg, text + "!", DWFNone);

			const auto& lines = ReadLines ("warning.log");
			QVERIFY (lines.size () >= 2);
			QVERIFY (lines.at (lines.size () - 2).endsWith ("] before"));
			QVERIFY (lines.last ().endsWith ("] " + text + "!"));

			const QRegularExpression number { R"(\] \[(\d+)\] )" };
			const auto before = number.match (lines.at (lines.size () - 2)).captured (1).toInt ();
			const auto after = number.match (lines.last ()).captured (1).toInt ();
			QCOMPARE (after, before + 1);
		}

		// A client resetting thousands of connections: a burst of lines, then a count.
		void repeatedWarningsAreLimited ()
		{
			using namespace DebugHandler;
			const auto before = ReadLines ("warning.log").size ();
			// The lines differ in the quoted port alone, and the limiter counts them as one kind.
			// With a burst of 10, ports 40000 to 40009 are written and 990 lines are left out; the
			// other kind and the closing count make 10 + 2 lines. The numbers 40009 and 990 below
			// depend on Burst.
			for (int i = 0; i < 1000; ++i)
				WriteLogLine (QtWarningMsg, "void Server::handleError() reset by \"127.0.0.1:" + QByteArray::number (40000 + i) + '"', DWFNone);
			WriteLogLine (QtWarningMsg, "void Server::other() another kind", DWFNone);
			FlushLeftOutWarnings ();

			const auto& lines = ReadLines ("warning.log").mid (before);
			QCOMPARE (lines.size (), WarningLimiter::Burst + 2);
			QVERIFY (lines.at (WarningLimiter::Burst - 1).endsWith ("] void Server::handleError() reset by \"127.0.0.1:40009\""));
			QVERIFY (lines.at (WarningLimiter::Burst).endsWith ("] void Server::other() another kind"));
			QVERIFY2 (lines.last ().endsWith ("] 990 more warnings like this were left out: "
					"void Server::handleError() reset by <text>"), qPrintable (lines.last ()));
		}

		// A plug-in's object that Qt destroys at exit, after main () and the program's
		// static data, warns in its destructor.
		void warningsAfterMainAreWritten ()
		{
			QProcess child;
			child.start (EXIT_LOG_PROGRAM, { EXIT_LOG_PLUGIN });
			QVERIFY (child.waitForFinished (120000));
			const auto& err = child.readAllStandardError ();
			QCOMPARE (child.exitStatus (), QProcess::NormalExit);
			QVERIFY2 (child.exitCode () == 0, err.constData ());

			// The child writes to the same warning.log, so its last two lines show the order: the
			// one from the end of main, then the one from the destructor.
			const auto& lines = ReadLines ("warning.log");
			QVERIFY (lines.size () >= 2);
			QVERIFY (lines.at (lines.size () - 2).endsWith ("] leaving main"));
			QVERIFY2 (lines.last ().endsWith ("] destroying \"org.Velnor.Fixture.InitThrowsWarns\""), qPrintable (lines.last ()));
		}

		void rotation_data ()
		{
			QTest::addColumn<qint64> ("size");
			QTest::addColumn<bool> ("rotated");
			// The limit is 20 * 1024 * 1024 = 20971520 bytes, and a file of just that size is
			// already rotated.
			QTest::newRow ("just below") << qint64 { 20971519 } << false;
			QTest::newRow ("20 MiB") << qint64 { 20971520 } << true;
		}

		void rotation ()
		{
			QFETCH (qint64, size);
			QFETCH (bool, rotated);

			const auto& dir = QDir::homePath () + "/rotation";
			QDir { dir }.removeRecursively ();
			QVERIFY (QDir::home ().mkpath ("rotation"));
			MakeFile (dir + "/debug.log", size);
			// The old copy of 5 bytes tells the outcomes apart by size: rotation replaces it,
			// otherwise it stays.
			MakeFile (dir + "/debug.log.0", 5);

			DebugHandler::Rotate (dir, "debug.log");

			QCOMPARE (QFile::exists (dir + "/debug.log"), !rotated);
			QCOMPARE (QFileInfo { dir + "/debug.log.0" }.size (), rotated ? size : 5);

			DebugHandler::Rotate (dir, "missing.log");
			QVERIFY (!QFile::exists (dir + "/missing.log.0"));
		}

		void failedRenameIsReported ()
		{
			const auto& dir = QDir::homePath () + "/rotation-fail";
			// A directory with something in it takes the target name, so it can be neither removed
			// as a file nor replaced by the rename.
			QVERIFY (QDir::home ().mkpath ("rotation-fail/warning.log.0/child"));
			MakeFile (dir + "/warning.log", 20971520);

			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unable to remove old file" });
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "failed to rename" });
			DebugHandler::Rotate (dir, "warning.log");
			QVERIFY (QFile::exists (dir + "/warning.log"));
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::LoggerTest)
#include "loggertest.moc"
