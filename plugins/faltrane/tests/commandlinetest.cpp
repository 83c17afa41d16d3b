/*
 * Checks how JoinCommand turns an argument list into one command line. The main rule is the round
 * trip: QProcess::splitCommand must give back the list that was joined. Each row also fixes the
 * exact joined text.
 */
#include <QtTest>
#include <QProcess>
#include <commandline.h>

namespace Velnor::Faltrane
{
	class CommandLineTest : public QObject
	{
		Q_OBJECT
	private slots:
		void plainArgumentsAreJoinedByBlanks ()
		{
			// An apostrophe calls for no quoting.
			QCOMPARE (JoinCommand ({ "--nolog", "-P", "/usr/lib/velnor/libvelnor_x.so", "it's" }),
					QString { "--nolog -P /usr/lib/velnor/libvelnor_x.so it's" });
			QCOMPARE (JoinCommand ({}), QString {});
		}

		void splitGivesTheArgumentsBack_data ()
		{
			QTest::addColumn<QStringList> ("args");
			QTest::addColumn<QString> ("joined");

			QTest::newRow ("blank") << QStringList { "-P", "/tmp/my plugins/x.so", "--nolog" }
					<< "-P \"/tmp/my plugins/x.so\" --nolog";
			QTest::newRow ("tab and line break") << QStringList { "a\tb", "c\nd" } << "\"a\tb\" \"c\nd\"";
			// An argument with a quote is quoted as a whole and the quote is written as three,
			// which splitCommand reads as one literal quote.
			QTest::newRow ("quote inside") << QStringList { "it\"s", "x" } << "\"it\"\"\"s\" x";
			QTest::newRow ("quote first") << QStringList { "\"x", "y" } << "\"\"\"\"x\" y";
			QTest::newRow ("quote last") << QStringList { "x\"", "y" } << "\"x\"\"\"\" y";
			// Five quotes: the outer pair around the three that stand for one.
			QTest::newRow ("lone quote") << QStringList { "\"", "y" } << "\"\"\"\"\" y";
			QTest::newRow ("two quotes") << QStringList { "\"\"", "y" } << "\"\"\"\"\"\"\"\" y";
			QTest::newRow ("quote and blank") << QStringList { "\" a \"", "b" } << "\"\"\"\" a \"\"\"\" b";
			QTest::newRow ("blanks only") << QStringList { "  ", "z" } << "\"  \" z";
			QTest::newRow ("non-ASCII") << QStringList { "d\u00e9j\u00e0 vu", "\u00fc" } << "\"d\u00e9j\u00e0 vu\" \u00fc";
		}

		void splitGivesTheArgumentsBack ()
		{
			QFETCH (QStringList, args);
			QFETCH (QString, joined);

			QCOMPARE (JoinCommand (args), joined);
			QCOMPARE (QProcess::splitCommand (JoinCommand (args)), args);
		}

		void emptyArgumentsAreLeftOut ()
		{
			// Kept apart from the round trip, as an empty argument does not come back.
			QCOMPARE (JoinCommand ({ "a", "", "b" }), QString { "a b" });
		}
	};
}

// No application object is needed, since splitCommand is static and starts no process.
QTEST_APPLESS_MAIN (Velnor::Faltrane::CommandLineTest)
#include "commandlinetest.moc"
