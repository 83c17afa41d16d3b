/*
 * Checks how WkFontsWidget moves a font from its choosers to the settings and the registered
 * views. The tests change the combo boxes inside the widget as a user would, then call accept ()
 * or reject () and compare three results: the fontChanged signals, the properties of the manager
 * and the calls recorded by a fake view. Each test gets a new manager with a random name, so it
 * starts without stored fonts unless it sets them itself.
 */
#include <QCheckBox>
#include <QDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QPushButton>
#include <QSignalSpy>
#include <QRandomGenerator>
#include <QtTest>
#include <util/xsd/iwkfontssettable.h>
#include <util/xsd/wkfontswidget.h>
#include <xsd/namedsettingsmanager.h>

using namespace Velnor;
using Velnor::Util::WkFontsWidget;

namespace
{
	// Keeps the calls in the order they arrive and reduces each font to its family name, so a test
	// can compare whole lists.
	class RecordingView : public QObject
						, public IWkFontsSettable
	{
	public:
		QList<QPair<QWebSettings::FontFamily, QString>> Calls_;

		QObject* GetQObject () override
		{
			return this;
		}

		void SetFontFamily (QWebSettings::FontFamily family, const QFont& font) override
		{
			Calls_.append ({ family, font.family () });
		}
	};

	// The lookup takes two steps because the choosers share the inner name FontBox_, and only the
	// outer name tells them apart. The result is null for an unknown chooser, and callers use it
	// unchecked, so the names must match the widget's.
	QFontComboBox* Box (QWidget *parent, const QString& chooser)
	{
		const auto widget = parent->findChild<QWidget*> (chooser);
		return widget ? widget->findChild<QFontComboBox*> ("FontBox_") : nullptr;
	}
}

class WkFontsWidgetTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<Util::NamedSettingsManager> Settings_;
	QString FontA_;
	QString FontB_;
private slots:
	void initTestCase ()
	{
		const auto& families = QFontDatabase {}.families ();
		// The two fonts must differ for a change to be noticed. A skip raised here skips every
		// test in the class.
		if (families.size () < 2)
			QSKIP ("needs two font families");
		FontA_ = families.at (0);
		FontB_ = families.at (1);
	}

	void init ()
	{
		Settings_ = std::make_unique<Util::NamedSettingsManager> ("WkFontsTest" + QString::number (QRandomGenerator::global ()->generate ()));
	}

	void cleanup ()
	{
		Settings_.reset ();
	}

	void nothingPendingAtStart ()
	{
		WkFontsWidget widget { Settings_.get () };
		QSignalSpy spy { &widget, &WkFontsWidget::fontChanged };
		RecordingView view;
		widget.RegisterSettable (&view);
		// Registering alone sends one font for each of the six families, so the count must still
		// be six after an accept () with nothing pending.
		QCOMPARE (view.Calls_.size (), 6);

		widget.accept ();
		QCOMPARE (spy.size (), 0);
		QCOMPARE (view.Calls_.size (), 6);
		// Showing the default font must not store it.
		QVERIFY (!Settings_->property ("SerifFont").isValid ());
		QCOMPARE (Box (&widget, "SerifChooser_")->currentFont ().family (), QFontComboBox {}.currentFont ().family ());
	}

	void rejectRestores ()
	{
		Settings_->setProperty ("SerifFont", QFont { FontA_ });
		WkFontsWidget widget { Settings_.get () };
		QCOMPARE (Box (&widget, "SerifChooser_")->currentFont ().family (), FontA_);

		Box (&widget, "SerifChooser_")->setCurrentFont (QFont { FontB_ });
		widget.reject ();
		QCOMPARE (Box (&widget, "SerifChooser_")->currentFont ().family (), FontA_);

		// The display is already restored, so this part checks that the pending change was dropped
		// too: accept () finds nothing to announce.
		QSignalSpy spy { &widget, &WkFontsWidget::fontChanged };
		widget.accept ();
		QCOMPARE (spy.size (), 0);
	}

	void acceptApplies ()
	{
		WkFontsWidget widget { Settings_.get () };
		RecordingView view;
		RecordingView second;
		widget.RegisterSettable (&view);
		widget.RegisterSettable (&second);
		// Removes the six calls made by registration, leaving just those caused by accept ().
		view.Calls_.clear ();
		second.Calls_.clear ();
		QSignalSpy spy { &widget, &WkFontsWidget::fontChanged };

		Box (&widget, "SerifChooser_")->setCurrentFont (QFont { FontB_ });
		QCOMPARE (spy.size (), 0);
		widget.accept ();

		QCOMPARE (spy.size (), 1);
		QCOMPARE (spy.at (0).at (0).value<QWebSettings::FontFamily> (), QWebSettings::SerifFont);
		QCOMPARE (Settings_->property ("SerifFont").value<QFont> ().family (), FontB_);
		const QList<QPair<QWebSettings::FontFamily, QString>> expected { { QWebSettings::SerifFont, FontB_ } };
		QCOMPARE (view.Calls_, expected);
		QCOMPARE (second.Calls_, expected);

		// The first accept () emptied the pending fonts, so a second one must not announce them
		// again.
		widget.accept ();
		QCOMPARE (spy.size (), 1);
	}

	void destroyedViewIsForgotten ()
	{
		WkFontsWidget widget { Settings_.get () };
		auto view = std::make_unique<RecordingView> ();
		widget.RegisterSettable (view.get ());
		// The widget holds a plain pointer to the view, so accept () below works only if the view
		// was unregistered on destruction.
		view.reset ();

		Box (&widget, "FixedChooser_")->setCurrentFont (QFont { FontB_ });
		widget.accept ();
		QCOMPARE (Settings_->property ("FixedFont").value<QFont> ().family (), FontB_);
	}

	void changeAll_data ()
	{
		QTest::addColumn<bool> ("accepted");
		QTest::newRow ("accepted") << true;
		QTest::newRow ("cancelled") << false;
	}

	void changeAll ()
	{
		QFETCH (bool, accepted);

		// With the same font stored for all six families, any family that later shows FontB_ was
		// changed by the dialog.
		for (const auto name : { "StandardFont", "FixedFont", "SerifFont", "SansSerifFont", "CursiveFont", "FantasyFont" })
			Settings_->setProperty (name, QFont { FontA_ });
		WkFontsWidget widget { Settings_.get () };
		QSignalSpy spy { &widget, &WkFontsWidget::fontChanged };

		const auto button = widget.findChild<QPushButton*> ("ChangeAll_");
		QCOMPARE (button->text (), "Change all...");
		// Emitting the signal reaches the slot that the widget connects by object name, without
		// simulating a mouse press.
		emit button->released ();

		const auto dialog = widget.findChild<QDialog*> ("MassFontChangeDialog");
		QVERIFY (dialog);
		QVERIFY (dialog->isVisible ());
		QCOMPARE (Box (dialog, "FontChooser_")->currentFont ().family (), FontA_);
		const auto& boxes = dialog->findChildren<QCheckBox*> ();
		QCOMPARE (boxes.size (), 6);
		for (const auto box : boxes)
		{
			QVERIFY (box->isChecked ());
			// Unchecking two of the six families leaves four to change, which is the signal count
			// expected after accept ().
			if (box->text () == "Monospace font" || box->text () == "Fantasy font")
				box->setChecked (false);
		}
		Box (dialog, "FontChooser_")->setCurrentFont (QFont { FontB_ });
		accepted ? dialog->accept () : dialog->reject ();
		QTRY_VERIFY (!widget.findChild<QDialog*> ("MassFontChangeDialog"));

		const auto changed = accepted ? FontB_ : FontA_;
		QCOMPARE (Box (&widget, "SerifChooser_")->currentFont ().family (), changed);
		QCOMPARE (Box (&widget, "FixedChooser_")->currentFont ().family (), FontA_);
		QCOMPARE (Box (&widget, "FantasyChooser_")->currentFont ().family (), FontA_);

		widget.accept ();
		QCOMPARE (spy.size (), accepted ? 4 : 0);
		QCOMPARE (Settings_->property ("StandardFont").value<QFont> ().family (), changed);
		QCOMPARE (Settings_->property ("FixedFont").value<QFont> ().family (), FontA_);
	}
};

QTEST_MAIN (WkFontsWidgetTest)
#include "wkfontswidgettest.moc"
