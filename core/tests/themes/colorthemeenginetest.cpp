/*
 * Checks the colour theme engine against three small themes written below the home directory,
 * comparing the palettes and QML colours it yields with known numbers. initTestCase writes the
 * themes once, and init restores the startup palette before each test, because the application
 * palette is shared by the whole process. The tests then build a fresh Fixture each, call SetTheme
 * where they need a theme, and read back palettes, colours and the number of themeChanged signals.
 */
#include <QtTest>
#include <QMainWindow>
#include <QPushButton>
#include "themes/colorthemeengine.h"

using namespace Velnor;

namespace
{
	void WriteFile (const QString& path, const QByteArray& contents)
	{
		// A failed QVERIFY returns from this helper alone; the caller carries on, though the test
		// is already marked as failed.
		QVERIFY (QDir {}.mkpath (QFileInfo { path }.absolutePath ()));
		QFile file { path };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (contents);
	}

	QString ThemeDir (const QString& name)
	{
		return QDir::homePath () + "/.velnor/data/themes/" + name;
	}

	// Each role of the table its own colour: red = index of the entry.
	const QList<QPair<QByteArray, QPalette::ColorRole>> Roles
	{
		{ "Window/BackgroundNormal", QPalette::Window },
		{ "Window/ForegroundNormal", QPalette::WindowText },
		{ "Window/ForegroundPositive", QPalette::BrightText },
		{ "Window/ForegroundLink", QPalette::Link },
		{ "Window/ForegroundVisited", QPalette::LinkVisited },
		{ "View/BackgroundNormal", QPalette::Base },
		{ "View/BackgroundAlternate", QPalette::AlternateBase },
		{ "View/ForegroundNormal", QPalette::Text },
		{ "Button/BackgroundNormal", QPalette::Button },
		{ "Button/ForegroundNormal", QPalette::ButtonText },
		{ "Tooltip/BackgroundNormal", QPalette::ToolTipBase },
		{ "Tooltip/ForegroundNormal", QPalette::ToolTipText },
		{ "Selection/BackgroundNormal", QPalette::Highlight },
		{ "Selection/ForegroundNormal", QPalette::HighlightedText }
	};

	// The entry at index i gets the colour (i + 1, green, 0): with green 100,
	// Window/BackgroundNormal becomes "BackgroundNormal=1, 100, 0" under [Colors:Window]. Colours
	// written out in the tests, such as (6, 100, 0) for Base, depend on the order of Roles.
	QByteArray MakeColors (int green)
	{
		// Lines are gathered by group first, so that each section header is written just once.
		QMap<QByteArray, QByteArray> groups;
		for (int i = 0; i < Roles.size (); ++i)
		{
			const auto& parts = Roles.at (i).first.split ('/');
			groups [parts [0]] += parts [1] + "=" + QByteArray::number (i + 1) + ", " +
					QByteArray::number (green) + ", 0\n";
		}
		QByteArray result;
		for (auto i = groups.begin (); i != groups.end (); ++i)
			result += "[Colors:" + i.key () + "]\n" + i.value () + "\n";
		return result;
	}

	// The order of the members matters: the engine's getter hands out the address of Window_, and
	// the spy needs a finished Engine_. The getter captures this, so a Fixture must stay where it
	// was built.
	struct Fixture
	{
		QMainWindow Window_;
		QPushButton *Button_ = new QPushButton { &Window_ };
		ColorThemeEngine Engine_ { [this] { return QList<QWidget*> { &Window_ }; } };
		QSignalSpy Changed_ { &Engine_, &ColorThemeEngine::themeChanged };
	};
}

class ColorThemeEngineTest : public QObject
{
	Q_OBJECT

	QPalette Startup_;
private slots:
	void initTestCase ()
	{
		Startup_ = QApplication::palette ();

		WriteFile (ThemeDir ("alpha") + "/colors.rc", MakeColors (100));
		WriteFile (ThemeDir ("alpha") + "/qml.rc",
				"[Test]\n"
				"Opaque=10, 20, 30\n"
				"Translucent=10, 20, 30, 128\n"
				"Hex=#ff0000\n"
				"TwoParts=10, 20\n"
				"NotNumber=x, 20, 30\n"
				"Base=Palette.Base\n"
				"Unknown=Palette.Nope\n"
				"[ToolButton]\n"
				"SelectedTopColor=1, 2, 3\n"
				"HoveredBottomColor=4, 5, 6\n");
		// Having no colors.rc, beta shows what becomes of the palette when a theme brings none.
		WriteFile (ThemeDir ("beta") + "/qml.rc", "[Test]\nOpaque=1, 1, 1\n");
		WriteFile (ThemeDir ("empty") + "/colors.rc", "");
		// A valid qml.rc beside the empty colors.rc: if the failed theme were taken over in part,
		// Opaque would turn into (2, 2, 2).
		WriteFile (ThemeDir ("empty") + "/qml.rc", "[Test]\nOpaque=2, 2, 2\n");
	}

	void init ()
	{
		QApplication::setPalette (Startup_);
	}

	void paletteOnApplicationAndWindows ()
	{
		Fixture f;
		f.Engine_.SetTheme ("alpha");
		QCOMPARE (f.Changed_.size (), 1);

		for (int i = 0; i < Roles.size (); ++i)
		{
			const QColor expected { i + 1, 100, 0 };
			const auto role = Roles.at (i).second;
			// A palette keeps separate colours for each group, so a role set for active widgets
			// alone would fail here.
			for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
			{
				QCOMPARE (QApplication::palette ().color (group, role), expected);
				QCOMPARE (f.Window_.palette ().color (group, role), expected);
				// The getter does not list the button, so the colour has to reach it by way of its
				// window or the application.
				QCOMPARE (f.Button_->palette ().color (group, role), expected);
			}
		}
	}

	void qmlColors_data ()
	{
		QTest::addColumn<QString> ("key");
		QTest::addColumn<QColor> ("color");
		QTest::newRow ("opaque") << "Opaque" << QColor { 10, 20, 30 };
		QTest::newRow ("translucent") << "Translucent" << QColor { 10, 20, 30, 128 };
		// QColor {} is an invalid colour, which differs from black; it stands for a value that
		// could not be used.
		QTest::newRow ("hexadecimal") << "Hex" << QColor {};
		QTest::newRow ("two parts") << "TwoParts" << QColor {};
		QTest::newRow ("not a number") << "NotNumber" << QColor { 0, 20, 30 };
		// The theme's own palette: Base is the sixth entry.
		QTest::newRow ("palette role") << "Base" << QColor { 6, 100, 0 };
		// An unknown role yields the colour of Window, the first entry, not an invalid one.
		QTest::newRow ("unknown role") << "Unknown" << QColor { 1, 100, 0 };
		QTest::newRow ("missing") << "Missing" << QColor {};
	}

	void qmlColors ()
	{
		QFETCH (QString, key);
		QFETCH (QColor, color);

		Fixture f;
		// An announced message that never comes fails the test. Both are announced in every row,
		// so loading alpha has to warn about both bad values whichever key the row asks for.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "wrong color QVariant\\(QString, \"#ff0000\"\\)" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "wrong color QVariant\\(QStringList, \\(\"10\", \"20\"\\)\\)" });
		f.Engine_.SetTheme ("alpha");
		QCOMPARE (f.Engine_.GetQMLColor ("Test", key), color);
	}

	void toolButtonFallbacks ()
	{
		Fixture f;
		QTest::ignoreMessage (QtWarningMsg,
				QRegularExpression { "qml.rc\" lacks \"ToolButton_HoveredTopColor\" ; falling back to \"SelectedTopColor\"" });
		f.Engine_.SetTheme ("alpha");
		// alpha has no HoveredTopColor, so this is the value of its SelectedTopColor.
		QCOMPARE (f.Engine_.GetQMLColor ("ToolButton", "HoveredTopColor"), QColor (1, 2, 3));
		QCOMPARE (f.Engine_.GetQMLColor ("ToolButton", "HoveredBottomColor"), QColor (4, 5, 6));
		QCOMPARE (f.Engine_.GetQMLColor ("Elsewhere", "Anything"), QColor {});
	}

	void laterThemeStartsFromStartupPalette ()
	{
		Fixture f;
		f.Engine_.SetTheme ("alpha");
		f.Engine_.SetTheme ("beta");
		QCOMPARE (f.Changed_.size (), 2);
		// Window was (1, 100, 0) under alpha; a palette built on top of the previous theme would
		// still show that.
		QCOMPARE (QApplication::palette ().color (QPalette::Window), Startup_.color (QPalette::Window));
		QCOMPARE (f.Window_.palette ().color (QPalette::Base), Startup_.color (QPalette::Base));
		QCOMPARE (f.Engine_.GetQMLColor ("Test", "Opaque"), QColor (1, 1, 1));
	}

	void failedThemeKeepsPrevious_data ()
	{
		QTest::addColumn<QString> ("theme");
		QTest::addColumn<QString> ("warning");
		QTest::newRow ("unknown") << "gamma" << "no theme \"gamma\"";
		// Names that would find the themes folder or what lies around it.
		QTest::newRow ("empty name") << "" << "no theme \"\"";
		QTest::newRow ("current folder") << "." << "no theme \".\"";
		QTest::newRow ("parent folder") << ".." << "no theme \"..\"";
		// This path leads to beta, which exists, so looking for the folder is not enough to refuse
		// the name.
		QTest::newRow ("path") << "alpha/../beta" << "no theme \"alpha/../beta\"";
		QTest::newRow ("empty colors") << "empty" << "error opening colors file for \"empty\"";
	}

	void failedThemeKeepsPrevious ()
	{
		QFETCH (QString, theme);
		QFETCH (QString, warning);

		Fixture f;
		f.Engine_.SetTheme ("alpha");
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { QRegularExpression::escape (warning) });
		f.Engine_.SetTheme (theme);
		// The one signal is alpha's; a failed theme must not announce a change.
		QCOMPARE (f.Changed_.size (), 1);
		QCOMPARE (QApplication::palette ().color (QPalette::Window), QColor (1, 100, 0));
		QCOMPARE (f.Window_.palette ().color (QPalette::Window), QColor (1, 100, 0));
		QCOMPARE (f.Engine_.GetQMLColor ("Test", "Opaque"), QColor (10, 20, 30));
	}

	void themesModel ()
	{
		Fixture f;
		const auto model = f.Engine_.GetThemesModel ();
		QStringList names;
		for (int i = 0; i < model->rowCount (); ++i)
			names << model->index (i, 0).data ().toString ();
		QVERIFY (names.contains ("alpha"));
		QVERIFY (names.contains ("beta"));
	}
};

// The test class is declared in a source file, so the code moc generates for it has to be included
// below.
QTEST_MAIN (ColorThemeEngineTest)
#include "colorthemeenginetest.moc"
