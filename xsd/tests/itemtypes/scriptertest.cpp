/*
 * Runs option-generating scripts through Scripter and checks the option lists, the option names
 * and the messages for scripts that fail. Most scripts are written once into a temporary
 * directory, and a few tests use one from the Qt resources. Each test builds a small XML container
 * that names a script, hands it over with a base directory, and asks for the results. Two kinds of
 * failure are told apart: a script that throws or a container without a generator gives an empty
 * list, while a script without a usable GetOptions gives a list with one empty string.
 */
#include <QtTest>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <xsd/scripter.h>

namespace Velnor
{
	class ScripterTest : public QObject
	{
		Q_OBJECT

		QTemporaryDir Dir_;

		// A failed QVERIFY leaves this helper alone; the calling slot goes on, but is marked as
		// failed.
		void Write (const QString& name, const QByteArray& text)
		{
			QFile file { Dir_.filePath (name) };
			QVERIFY (file.open (QIODevice::WriteOnly));
			file.write (text);
		}

		// The caller supplies the document, so the tree lives as long as the caller needs the
		// returned element. The path goes in unescaped and therefore must not contain XML markup.
		static QDomElement Scripts (QDomDocument& doc, const QString& path,
				const QString& place = QStringLiteral ("file"))
		{
			const auto& xml = QStringLiteral ("<scripts><valueGenerator place=\"%1\">%2</valueGenerator></scripts>")
					.arg (place, path);
			doc.setContent (xml);
			return doc.documentElement ();
		}
	private slots:
		void initTestCase ()
		{
			QVERIFY (Dir_.isValid ());
			// The doubled comma checks that an empty option in the middle is kept.
			Write ("options.js",
					"function GetOptions () { return \"x,,y\"; }\n"
					"function OptionValueToName (v) { return v.toUpperCase () + \"!\"; }\n");
			// The throw stands on the third line so that the reported line number can be checked.
			Write ("throws.js",
					"var a = 1;\n"
					"var b = 2;\n"
					"throw new Error (\"boom\");\n");
			// The counter survives between runs only if the engine does: a reused one would give
			// "run2" the second time.
			Write ("counter.js",
					"if (typeof runs == \"undefined\") var runs = 0;\n"
					"runs = runs + 1;\n"
					"function GetOptions () { return \"run\" + runs; }\n");
			Write ("array.js", "function GetOptions () { return [\"a\", \"b\"]; }\n");
			Write ("noname.js", "function GetOptions () { return \"a\"; }\n");
		}

		void optionsFromFile_data ()
		{
			QTest::addColumn<QString> ("path");
			QTest::addColumn<bool> ("withBaseDir");

			QTest::newRow ("relative to the document") << "options.js" << true;
			QTest::newRow ("absolute") << Dir_.filePath ("options.js") << false;
		}

		void optionsFromFile ()
		{
			QFETCH (QString, path);
			QFETCH (bool, withBaseDir);

			QDomDocument doc;
			Scripter scripter { Scripts (doc, path), withBaseDir ? Dir_.path () : QString {} };
			// "x,,y" splits into three options and not two.
			QCOMPARE (scripter.GetOptions (), (QStringList { "x", "", "y" }));
			QCOMPARE (scripter.NameForOption ("x"), QString { "X!" });
			QCOMPARE (scripter.NameForOption (""), QString { "!" });
		}

		void resourceScriptRelativeToResourceDocument ()
		{
			QDomDocument doc;
			Scripter scripter { Scripts (doc, "options.js"), ":/itemtypes" };
			QCOMPARE (scripter.GetOptions (), (QStringList { "alpha", "beta" }));
			QCOMPARE (scripter.NameForOption ("beta"), QString { "Name of beta" });

			// A resource path counts as absolute, so the base directory is ignored, although it
			// has an "options.js" with other options.
			Scripter direct { Scripts (doc, ":/itemtypes/options.js"), Dir_.path () };
			QCOMPARE (direct.GetOptions (), (QStringList { "alpha", "beta" }));
		}

		void relativePathIgnoresCurrentDirectory ()
		{
			const auto& oldCwd = QDir::currentPath ();
			// The current directory does have an "options.js", so a lookup there would succeed and
			// the expected warnings would be missing.
			QVERIFY (QDir::setCurrent (Dir_.path ()));

			QTemporaryDir docDir;
			QDomDocument doc;
			Scripter scripter { Scripts (doc, "options.js"), docDir.path () };
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("Could not load script file .*options\\.js"));
			const auto& options = scripter.GetOptions ();

			Scripter noDir { Scripts (doc, "options.js") };
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("Could not load script file \"options\\.js\""));
			const auto& noDirOptions = noDir.GetOptions ();

			// Restored before the comparisons, because a failing QCOMPARE returns at once and
			// would leave later tests in the wrong directory.
			QDir::setCurrent (oldCwd);
			QCOMPARE (options, QStringList { QString {} });
			QCOMPARE (noDirOptions, QStringList { QString {} });
		}

		void failingScript ()
		{
			QDomDocument doc;
			Scripter scripter { Scripts (doc, "throws.js"), Dir_.path () };
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("^QStringList Velnor::Scripter::GetOptions\\(\\) "
							"script exception occured on line 3 \"Error: boom\"$"));
			QVERIFY (scripter.GetOptions ().isEmpty ());
		}

		void badContainers_data ()
		{
			QTest::addColumn<QString> ("place");
			QTest::addColumn<QString> ("path");
			QTest::addColumn<QString> ("message");

			// The place is matched with its case: "File" is unknown although "file" works and the
			// script itself exists.
			QTest::newRow ("place in other case") << "File" << "options.js" << "unknown script container \"File\"";
			QTest::newRow ("missing file") << "file" << "nothere.js" << "Could not load script file";
		}

		void badContainers ()
		{
			QFETCH (QString, place);
			QFETCH (QString, path);
			QFETCH (QString, message);

			QDomDocument doc;
			Scripter scripter { Scripts (doc, path, place), Dir_.path () };
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression (QRegularExpression::escape (message)));
			// The empty script defines no GetOptions: one empty value.
			QCOMPARE (scripter.GetOptions (), QStringList { QString {} });
		}

		void noValueGenerator ()
		{
			QDomDocument doc;
			doc.setContent (QStringLiteral ("<scripts><other place=\"file\">options.js</other></scripts>"));
			Scripter scripter { doc.documentElement (), Dir_.path () };
			// Announced as a debug message, not a warning, and matched as the whole text.
			QTest::ignoreMessage (QtDebugMsg,
					"QStringList Velnor::Scripter::GetOptions() container has no valueGenerator");
			QVERIFY (scripter.GetOptions ().isEmpty ());
		}

		void freshEngineEachRun ()
		{
			QDomDocument doc;
			Scripter scripter { Scripts (doc, "counter.js"), Dir_.path () };
			QCOMPARE (scripter.GetOptions (), QStringList { "run1" });
			QCOMPARE (scripter.GetOptions (), QStringList { "run1" });
		}

		void oddResults ()
		{
			QDomDocument doc;
			Scripter arrays { Scripts (doc, "array.js"), Dir_.path () };
			// A JavaScript array is not taken as a list; the result is the same as for a script
			// without the function.
			QCOMPARE (arrays.GetOptions (), QStringList { QString {} });

			Scripter noName { Scripts (doc, "noname.js"), Dir_.path () };
			QCOMPARE (noName.GetOptions (), QStringList { "a" });
			// Without OptionValueToName the name is empty and does not fall back to the option's
			// value.
			QCOMPARE (noName.NameForOption ("a"), QString {});
		}
	};
}

// A QCoreApplication is enough, as no widgets are involved.
QTEST_GUILESS_MAIN (Velnor::ScripterTest)
#include "scriptertest.moc"
