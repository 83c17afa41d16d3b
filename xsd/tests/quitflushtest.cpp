/*
 * Starts a separate helper process that changes settings and exits, then checks that the values
 * outlived it. Run gives the helper a mode, a store name and sometimes a count; the tests judge it
 * by exit code, error output or the store read directly through QSettings.
 */
#include <QtTest>
#include <QProcess>
#include <QSettings>

class QuitFlushTest : public QObject
{
	Q_OBJECT

	static QString Helper ()
	{
		return XSD_SETTINGS_HELPER;
	}

	static QByteArray Run (const QStringList& args, int expectedCode = 0)
	{
		QProcess process;
		process.setProgram (Helper ());
		process.setArguments (args);
		process.start ();
		if (!process.waitForFinished (60000))
		{
			process.kill ();
			process.waitForFinished ();
		}
		const auto& err = process.readAllStandardError ();
		if (process.exitStatus () != QProcess::NormalExit || process.exitCode () != expectedCode)
			qWarning () << "helper" << args << "ended with" << process.exitStatus ()
					<< process.exitCode () << err;
		// QCOMPARE leaves its enclosing function with a bare return, which Run can't do, so the
		// lambda takes that return and Run still hands back the error output.
		[&] { QCOMPARE (process.exitCode (), expectedCode); } ();
		return err;
	}
private slots:
	void burstBeforeQuitIsWrittenWhole_data ()
	{
		QTest::addColumn<QString> ("mode");
		QTest::addColumn<int> ("count");
		QTest::newRow ("small") << "burst" << 10;
		QTest::newRow ("large") << "burst" << 5000;
	}

	void burstBeforeQuitIsWrittenWhole ()
	{
		QFETCH (QString, mode);
		QFETCH (int, count);
		const auto& app = mode + QString::number (count);

		const auto& err = Run ({ mode, app, QString::number (count) });
		QVERIFY2 (!err.contains ("lost"), err.constData ());

		QSettings store { "VelnorTest", app };
		// The helper's last round ends on the highest index, so Last is 9 for a count of 10 and
		// 4999 for 5000.
		QCOMPARE (store.value ("Last").toInt (), count - 1);
		for (int i = 0; i < count; ++i)
			if (store.value ("Key" + QString::number (i)).toInt () != i)
				QFAIL (qPrintable (QString { "Key%1 is %2" }
						.arg (i).arg (store.value ("Key" + QString::number (i)).toString ())));
	}

	void settingsSurviveARestart ()
	{
		Run ({ "write-kinds", "quitkinds" });
		Run ({ "read-kinds", "quitkinds" });
		// And a store that holds none of them does not pass.
		Run ({ "read-kinds", "quitnothing" }, 1);
	}
};

QTEST_GUILESS_MAIN (QuitFlushTest)
#include "quitflushtest.moc"
