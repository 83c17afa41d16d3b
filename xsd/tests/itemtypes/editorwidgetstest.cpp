/*
 * Tests the small editor widgets on their own, outside a settings dialog: range, file, font and
 * colour pickers and the radio group. A common pattern is to set a start value, attach a signal
 * spy, act as the user would, and then compare both the value and the number of signals. Setters
 * called before the spy is attached don't count. Browse dialogs are modal, so their answer is
 * prepared before the click that opens them.
 */
#include <QtTest>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <xsd/colorpicker.h>
#include <xsd/filepicker.h>
#include <xsd/fontpicker.h>
#include <xsd/radiogroup.h>
#include <xsd/rangewidget.h>
#include <tests/support/modalanswerer.h>

// Test data columns travel as QVariant, which needs their types declared as meta-types before
// addColumn () and QFETCH use them.
Q_DECLARE_METATYPE (QList<int>)
Q_DECLARE_METATYPE (Velnor::FilePicker::Type)

namespace Velnor
{
	class EditorWidgetsTest : public QObject
	{
		Q_OBJECT

		static QList<QSpinBox*> Boxes (RangeWidget& w)
		{
			// The tests rely on child order: index 0 is the lower box and index 1 the upper one.
			return w.findChildren<QSpinBox*> ();
		}

		// Clicks the first push button found in the widget. A failed QVERIFY here leaves only this
		// helper, not the test.
		static void ClickBrowse (QWidget& w)
		{
			const auto button = w.findChild<QPushButton*> ();
			QVERIFY (button);
			QTest::mouseClick (button, Qt::LeftButton);
		}
	private slots:
		void rangeSetRange_data ()
		{
			QTest::addColumn<QVariant> ("value");
			QTest::addColumn<QList<int>> ("expected");		// lower, upper, upper min, lower max
			QTest::addColumn<int> ("changes");

			// After { 3, 7 } the boxes limit each other: the upper one can't go below 3, nor the
			// lower one above 7. An accepted range gives three changed () signals.
			QTest::newRow ("pair") << QVariant { QVariantList { 3, 7 } } << QList<int> { 3, 7, 3, 7 } << 3;
			// Strings are converted to numbers, so "4" and "5" act like 4 and 5.
			QTest::newRow ("strings") << QVariant { QStringList { "4", "5" } } << QList<int> { 4, 5, 4, 5 } << 3;
			// A value that is not a list of exactly two elements is ignored: both boxes stay at 0
			// with their initial limits, and nothing is signalled.
			QTest::newRow ("three elements") << QVariant { QVariantList { 1, 2, 3 } } << QList<int> { 0, 0, 0, 99 } << 0;
			QTest::newRow ("number") << QVariant { 5 } << QList<int> { 0, 0, 0, 99 } << 0;
			QTest::newRow ("invalid") << QVariant {} << QList<int> { 0, 0, 0, 99 } << 0;
		}

		void rangeSetRange ()
		{
			QFETCH (QVariant, value);
			QFETCH (QList<int>, expected);
			QFETCH (int, changes);

			RangeWidget w;
			const auto& boxes = Boxes (w);
			QCOMPARE (boxes.size (), 2);
			QSignalSpy spy { &w, &RangeWidget::changed };
			w.SetRange (value);
			QCOMPARE (boxes [0]->value (), expected [0]);
			QCOMPARE (boxes [1]->value (), expected [1]);
			QCOMPARE (boxes [1]->minimum (), expected [2]);
			QCOMPARE (boxes [0]->maximum (), expected [3]);
			QCOMPARE (w.GetRange (), (QVariant { QVariantList { expected [0], expected [1] } }));
			QCOMPARE (spy.size (), changes);
		}

		void rangeCoupling ()
		{
			RangeWidget w;
			w.SetMinimum (-5);
			w.SetMaximum (50);
			const auto& boxes = Boxes (w);
			QCOMPARE (boxes [0]->minimum (), -5);
			QCOMPARE (boxes [1]->maximum (), 50);

			// With the upper value at 20, the lower box can't accept 30 and stops at 20.
			w.SetUpper (20);
			boxes [0]->setValue (30);
			QCOMPARE (boxes [0]->value (), 20);
			// The same in the other direction: with the lower value at 10, setting the upper box
			// to 5 gives 10, which leaves the range { 10, 10 }.
			w.SetLower (10);
			boxes [1]->setValue (5);
			QCOMPARE (boxes [1]->value (), 10);
			QCOMPARE (w.GetRange (), (QVariant { QVariantList { 10, 10 } }));
		}

		void filePickerTyping ()
		{
			FilePicker picker { FilePicker::Type::OpenFileName };
			QSignalSpy spy { &picker, &FilePicker::textChanged };
			picker.SetText ("/tmp");
			// Setting the text from code is silent; only the user's edits are reported.
			QCOMPARE (spy.size (), 0);
			QCOMPARE (picker.GetText (), QString { "/tmp" });

			const auto edit = picker.findChild<QLineEdit*> ();
			// Two keystrokes give two signals, the last one with the whole text and not just the
			// typed character.
			QTest::keyClicks (edit, "/x");
			QCOMPARE (spy.size (), 2);
			QCOMPARE (spy.last ().at (0).toString (), picker.GetText ());
		}

		void filePickerDialog_data ()
		{
			QTest::addColumn<FilePicker::Type> ("type");
			QTest::addColumn<bool> ("clearOnCancel");
			QTest::addColumn<bool> ("accept");
			QTest::addColumn<QString> ("expectedText");
			QTest::addColumn<int> ("changes");

			const auto& dir = QDir::tempPath ();
			// An accepted choice is signalled even when the text doesn't change: the accepting row
			// starts with the temporary directory and chooses it again.
			QTest::newRow ("directory chosen") << FilePicker::Type::ExistingDirectory << false << true << dir << 1;
			QTest::newRow ("directory cancelled") << FilePicker::Type::ExistingDirectory << false << false << "start" << 0;
			// With clearing on, a cancelled dialog turns "start" into an empty text and signals
			// once. Without it the text stays and no signal comes.
			QTest::newRow ("cancel clears") << FilePicker::Type::ExistingDirectory << true << false << "" << 1;
			QTest::newRow ("save cancelled") << FilePicker::Type::SaveFileName << false << false << "start" << 0;
			QTest::newRow ("open cancel clears") << FilePicker::Type::OpenFileName << true << false << "" << 1;
		}

		void filePickerDialog ()
		{
			QFETCH (FilePicker::Type, type);
			QFETCH (bool, clearOnCancel);
			QFETCH (bool, accept);
			QFETCH (QString, expectedText);
			QFETCH (int, changes);

			FilePicker picker { type };
			picker.SetClearOnCancel (clearOnCancel);
			picker.SetText (accept ? QDir::tempPath () : "start");
			QSignalSpy spy { &picker, &FilePicker::textChanged };

			// Zero values mean AcceptOpen and AnyFile. For every picker type at least one check in
			// the switch below differs from them, so a file dialog that was never seen can't pass
			// unnoticed.
			QFileDialog::AcceptMode mode {};
			QFileDialog::FileMode fileMode {};
			TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						const auto dialog = qobject_cast<QFileDialog*> (modal);
						// Some other modal widget is closed, so that the browse click can return
						// and the test can fail instead of blocking.
						if (!dialog)
						{
							modal->close ();
							return;
						}
						mode = dialog->acceptMode ();
						fileMode = dialog->fileMode ();
						if (accept)
						{
							dialog->setDirectory (QDir::tempPath ());
							dialog->selectFile (QDir::tempPath ());
							// QFileDialog declares accept () as protected while QDialog has it
							// public. The cast only gets past that; the virtual call still runs
							// QFileDialog's version.
							static_cast<QDialog*> (dialog)->accept ();
						}
						else
							dialog->reject ();
					});
			ClickBrowse (picker);

			QCOMPARE (picker.GetText (), expectedText);
			QCOMPARE (spy.size (), changes);
			if (changes)
				QCOMPARE (spy.last ().at (0).toString (), expectedText);

			// Save dialogs are told apart by their accept mode, directory dialogs by their file
			// mode, and opening a file needs both.
			switch (type)
			{
			case FilePicker::Type::SaveFileName:
				QCOMPARE (mode, QFileDialog::AcceptSave);
				break;
			case FilePicker::Type::OpenFileName:
				QCOMPARE (mode, QFileDialog::AcceptOpen);
				QCOMPARE (fileMode, QFileDialog::ExistingFile);
				break;
			case FilePicker::Type::ExistingDirectory:
				QCOMPARE (fileMode, QFileDialog::Directory);
				break;
			}
		}

		void radioGroup ()
		{
			RadioGroup group;
			const auto first = new QRadioButton { "First" };
			// The object name is the value the group reads and takes, while the label is only for
			// display.
			first->setObjectName ("first");
			const auto second = new QRadioButton { "Second" };
			second->setObjectName ("second");

			QSignalSpy spy { &group, &RadioGroup::valueChanged };
			// The second argument makes this button the initial choice; adding buttons must not
			// signal a change.
			group.AddButton (first, true);
			group.AddButton (second, false);
			QCOMPARE (spy.size (), 0);
			QCOMPARE (group.GetValue (), QString { "first" });

			// Setting the value that is already current must not signal.
			group.SetValue ("first");
			QCOMPARE (spy.size (), 0);

			group.SetValue ("second");
			QCOMPARE (spy.size (), 1);
			QCOMPARE (group.GetValue (), QString { "second" });
			QVERIFY (!first->isChecked ());

			// Unknown and empty names only produce a warning: the previous choice stays checked.
			// The "$" requires the message to end with the quoted name.
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("RadioGroup::SetValue.* could not find button for \"third\"$"));
			group.SetValue ("third");
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression ("RadioGroup::SetValue.* could not find button for \"\"$"));
			group.SetValue ({});
			QCOMPARE (group.GetValue (), QString { "second" });
			QVERIFY (second->isChecked ());

			// The user's way of changing the value: one more signal after the one from SetValue
			// ("second") makes two.
			first->click ();
			QCOMPARE (spy.size (), 2);
			QCOMPARE (group.GetValue (), QString { "first" });
		}

		void fontDescription_data ()
		{
			QTest::addColumn<int> ("weight");
			QTest::addColumn<bool> ("italic");
			QTest::addColumn<bool> ("underline");
			QTest::addColumn<bool> ("strikeOut");
			QTest::addColumn<QString> ("suffix");

			// The weights are on Qt 5's scale, where 57 is Medium and 63 is DemiBold. QFont::bold
			// () is true only above Medium, so these two rows sit on either side of the limit.
			QTest::newRow ("medium is not bold") << 57 << false << false << false << " pt";
			QTest::newRow ("demibold is bold") << 63 << false << false << false << " pt, bold";
			QTest::newRow ("everything") << 75 << true << true << true << " pt, bold, italic, underlined, striken out";
		}

		void fontDescription ()
		{
			QFETCH (int, weight);
			QFETCH (bool, italic);
			QFETCH (bool, underline);
			QFETCH (bool, strikeOut);
			QFETCH (QString, suffix);

			QFont font { "Sans", 12 };
			font.setWeight (weight);
			font.setItalic (italic);
			font.setUnderline (underline);
			font.setStrikeOut (strikeOut);

			FontPicker picker;
			QSignalSpy spy { &picker, &FontPicker::currentFontChanged };
			picker.SetCurrentFont (font);
			QCOMPARE (spy.size (), 0);
			QCOMPARE (picker.GetCurrentFont (), font);

			const auto& text = picker.findChild<QLabel*> ()->text ();
			// The size comes from QFontInfo, the font actually used on this system, and may differ
			// from the 12 requested. With size 12 and weight 63 the text is "Sans, 12 pt, bold".
			const auto& expected = QStringLiteral ("Sans, %1%2").arg (QFontInfo { font }.pointSize ()).arg (suffix);
			QCOMPARE (text, expected);
		}

		void fontDialog_data ()
		{
			QTest::addColumn<bool> ("accept");
			QTest::addColumn<bool> ("change");
			QTest::addColumn<int> ("changes");

			QTest::newRow ("new font") << true << true << 1;
			QTest::newRow ("same font") << true << false << 0;
			QTest::newRow ("cancelled") << false << true << 0;
		}

		void fontDialog ()
		{
			QFETCH (bool, accept);
			QFETCH (bool, change);
			QFETCH (int, changes);

			const QFont initial { "Sans", 10 };
			const QFont other { "Sans", 14 };

			FontPicker picker { "Pick one" };
			picker.SetCurrentFont (initial);
			QSignalSpy spy { &picker, &FontPicker::currentFontChanged };

			// Filled in by the lambda, so the title check also proves that a font dialog was
			// answered.
			QString title;
			TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						const auto dialog = qobject_cast<QFontDialog*> (modal);
						if (!dialog)
						{
							modal->close ();
							return;
						}
						title = dialog->windowTitle ();
						// For the unchanged case the picker first takes over the dialog's own
						// font, so that accepting returns an equal one. SetCurrentFont () doesn't
						// signal, so the expected count stays at 0.
						if (change)
							dialog->setCurrentFont (other);
						else
							// The dialog answers with its own resolution of the font.
							picker.SetCurrentFont (dialog->currentFont ());
						accept ? dialog->accept () : dialog->reject ();
					});
			ClickBrowse (picker);

			QCOMPARE (title, QString { "Pick one" });
			QCOMPARE (spy.size (), changes);
			// The accepted but unchanged case is left out here: its font was replaced by the
			// dialog's, so it need not equal the initial one.
			if (changes)
			{
				QCOMPARE (spy.last ().at (0).value<QFont> (), picker.GetCurrentFont ());
				QCOMPARE (picker.GetCurrentFont ().pointSize (), 14);
			}
			else if (!accept)
				QCOMPARE (picker.GetCurrentFont (), initial);
		}

		void colorNeverSet ()
		{
			// Until a colour is set the picker returns an invalid QColor and its label shows no
			// pixmap, so "not set" can be told from black.
			ColorPicker picker;
			QVERIFY (!picker.GetCurrentColor ().isValid ());
			const auto label = picker.findChild<QLabel*> ();
			QVERIFY (label->pixmap (Qt::ReturnByValue).isNull ());
		}

		void colorDialog_data ()
		{
			QTest::addColumn<bool> ("accept");
			QTest::addColumn<QColor> ("chosen");
			QTest::addColumn<int> ("changes");

			QTest::newRow ("new colour") << true << QColor { Qt::blue } << 1;
			// Accepting the colour that the picker already has, red, must not signal.
			QTest::newRow ("same colour") << true << QColor { Qt::red } << 0;
			QTest::newRow ("cancelled") << false << QColor { Qt::blue } << 0;
		}

		void colorDialog ()
		{
			QFETCH (bool, accept);
			QFETCH (QColor, chosen);
			QFETCH (int, changes);

			ColorPicker picker;
			picker.SetCurrentColor (Qt::red);
			QVERIFY (!picker.findChild<QLabel*> ()->pixmap (Qt::ReturnByValue).isNull ());
			QSignalSpy spy { &picker, &ColorPicker::currentColorChanged };

			QString title;
			TestSupport::AnswerNextModal ([&] (QWidget *modal)
					{
						const auto dialog = qobject_cast<QColorDialog*> (modal);
						if (!dialog)
						{
							modal->close ();
							return;
						}
						title = dialog->windowTitle ();
						dialog->setCurrentColor (chosen);
						accept ? dialog->accept () : dialog->reject ();
					});
			ClickBrowse (picker);

			// Translated in the picker's own context, so the comparison also holds with a
			// translation loaded.
			QCOMPARE (title, ColorPicker::tr ("Choose color"));
			QCOMPARE (spy.size (), changes);
			// Red stays both after a cancel and after choosing red again; only the first row ends
			// with blue.
			QCOMPARE (picker.GetCurrentColor (), changes ? chosen : QColor { Qt::red });
			if (changes)
				QCOMPARE (spy.last ().at (0).value<QColor> (), chosen);
		}
	};
}

// The tests create widgets, so they need the application object that this main function sets up.
QTEST_MAIN (Velnor::EditorWidgetsTest)
#include "editorwidgetstest.moc"
