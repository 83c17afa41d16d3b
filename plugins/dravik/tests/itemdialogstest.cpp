/*
 * Drives the dialogs for a new task, its comment and its due date the way a user would, and checks
 * what they hand back. A test builds a dialog and passes it to Run, which arms a handler for the
 * next modal window and then blocks in exec until that handler has typed and clicked a button; the
 * getters are read afterwards. The add dialog turns tag names into ids, so its tests set up the
 * proxy guard and its tags manager first.
 */
#include <stdexcept>
#include <QtTest>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimeEdit>
#include <tests/support/modalanswerer.h>
#include <plugins/dravik/dialogs/addtododialog.h>
#include <plugins/dravik/dialogs/editcommentdialog.h>
#include <plugins/dravik/dialogs/editdatedialog.h>
#include "dravikfixture.h"

using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;
using Velnor::TestSupport::AnswerNextModal;

namespace
{
	// Finds the box by its object name, which every dialog here has to keep. A standard button the
	// box does not hold comes back as null, and forms relies on that to test for Ok and Cancel.
	QPushButton* Button (QWidget *dialog, QDialogButtonBox::StandardButton which)
	{
		return dialog->findChild<QDialogButtonBox*> ("buttonBox")->button (which);
	}

	// Runs the dialog as the tab does; the handler acts as the user and the dialog is
	// then answered with the button.
	int Run (QDialog& dialog, const std::function<void (QWidget*)>& typing,
			QDialogButtonBox::StandardButton answer = QDialogButtonBox::Ok)
	{
		// Armed before exec, which returns only once the dialog is closed. Capturing by reference
		// is fine because the handler runs inside exec, while this frame is still alive.
		AnswerNextModal ([&] (QWidget *shown)
				{
					// Makes sure the window that came up is this dialog. The macro returns from
					// the lambda alone, not from Run.
					QCOMPARE (shown, &dialog);
					typing (shown);
					QTest::mouseClick (Button (shown, answer), Qt::LeftButton);
				});
		return dialog.exec ();
	}
}

class ItemDialogsTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		SetApplicationNames ();
	}

	// Qt Test pairs each slot ending in _data with the slot of the same name and runs the latter
	// once per row.
	void forms_data ();
	void forms ();
	void addBuildsItem ();
	void addWithNameHeldTwice ();
	void comment_data ();
	void comment ();
	void commentShowsWholeTitle_data ();
	void commentShowsWholeTitle ();
	void date_data ();
	void date ();
};

void ItemDialogsTest::forms_data ()
{
	// The column names and types have to match the QFETCH lines of the test.
	QTest::addColumn<QString> ("which");
	QTest::addColumn<QString> ("title");
	QTest::addColumn<QSize> ("size");

	QTest::newRow ("add") << "AddTodoDialog" << "Add TODO" << QSize { 396, 91 };
	QTest::newRow ("comment") << "EditCommentDialog" << "Edit comment" << QSize { 487, 341 };
	// The date dialog is expected to have no window title.
	QTest::newRow ("date") << "EditDateDialog" << "" << QSize { 457, 342 };
}

void ItemDialogsTest::forms ()
{
	QFETCH (QString, which);
	QFETCH (QString, title);
	QFETCH (QSize, size);

	// Declared before the dialog, so it is destroyed after it.
	const ProxyGuard guard;
	std::unique_ptr<QDialog> dialog;
	if (which == "AddTodoDialog")
		dialog = std::make_unique<AddTodoDialog> ();
	else if (which == "EditCommentDialog")
		dialog = std::make_unique<EditCommentDialog> ("Title", "Comment");
	else
		dialog = std::make_unique<EditDateDialog> (QDateTime {});

	// The object name equals the class name, so the same string picks the dialog and checks it.
	QCOMPARE (dialog->objectName (), which);
	QCOMPARE (dialog->windowTitle (), title);
	QCOMPARE (dialog->size (), size);
	QVERIFY (Button (dialog.get (), QDialogButtonBox::Ok));
	QVERIFY (Button (dialog.get (), QDialogButtonBox::Cancel));

	// One dialog is run twice: being rejected only hides it, and it must still be acceptable
	// afterwards. The braces turn the enum into an int, as QCOMPARE wants both sides of one type.
	QCOMPARE (Run (*dialog, [] (QWidget*) {}, QDialogButtonBox::Cancel), int { QDialog::Rejected });
	QCOMPARE (Run (*dialog, [] (QWidget*) {}), int { QDialog::Accepted });
}

void ItemDialogsTest::addBuildsItem ()
{
	const ProxyGuard guard;
	// Pins the current time so that the creation time can be compared exactly.
	const FixedClock clock { QDateTime { { 2026, 4, 2 }, { 10, 0 } } };
	auto& tags = *guard.Tags ();
	// Registered beforehand, so the dialog has to reuse this id rather than make another.
	const auto home = tags.GetID ("home");

	AddTodoDialog dialog;
	const auto result = Run (dialog,
			[] (QWidget *shown)
			{
				// The outer spaces must survive: the title is not trimmed.
				QTest::keyClicks (shown->findChild<QLineEdit*> ("Title_"), "  Buy milk ");
				// Splits at the semicolon into "home" and "brand new"; the space after the
				// semicolon is dropped, the one inside the name stays.
				QTest::keyClicks (shown->findChild<QLineEdit*> ("Tags_"), "home; brand new");
			});
	QCOMPARE (result, int { QDialog::Accepted });
	QCOMPARE (dialog.GetTitle (), "  Buy milk ");

	const auto& item = dialog.GetItem ();
	QVERIFY (item);
	QCOMPARE (item->GetTitle (), "  Buy milk ");
	// Asked for after GetItem, so this must be the id the item already carries. Two tags in all
	// means that "home" was found and only "brand new" was added.
	const auto created = tags.GetID ("brand new");
	QCOMPARE (tags.GetAllTags ().size (), 2);
	QCOMPARE (item->GetTagIDs (), (QStringList { home, created }));
	QCOMPARE (item->GetCreated (), clock.Now ());
	QVERIFY (!item->GetDue ().isValid ());
	QCOMPARE (item->GetPercentage (), 0);
	QVERIFY (item->GetDeps ().isEmpty ());
	QVERIFY (!item->GetID ().isEmpty ());

	// Every item is a new one.
	QVERIFY (dialog.GetItem ()->GetID () != item->GetID ());
	// The second GetItem finds both names registered, so the count stays at 2.
	QCOMPARE (tags.GetAllTags ().size (), 2);
}

void ItemDialogsTest::addWithNameHeldTwice ()
{
	const ProxyGuard guard;
	// Two tags of one name make a lookup by that name ambiguous.
	guard.Tags ()->Plant ("dup");
	guard.Tags ()->Plant ("dup");

	AddTodoDialog dialog;
	Run (dialog,
			[] (QWidget *shown)
			{
				QTest::keyClicks (shown->findChild<QLineEdit*> ("Title_"), "task");
				QTest::keyClicks (shown->findChild<QLineEdit*> ("Tags_"), "fresh; dup");
			});

	// Run stands outside the try block: the dialog closes normally with Ok, and the exception
	// comes from the getters, from each of them on its own.
	for (const auto& call : { std::function<void ()> { [&] { dialog.GetTags (); } },
				std::function<void ()> { [&] { dialog.GetItem (); } } })
		try
		{
			call ();
			QFAIL ("no exception");
		}
		catch (const std::runtime_error& e)
		{
			QCOMPARE (QString { e.what () }, "More than one key for dup");
		}
}

void ItemDialogsTest::commentShowsWholeTitle_data ()
{
	QTest::addColumn<QString> ("title");

	const QString seventy = "Ask the landlord whether the new office may be painted before the move";
	QTest::newRow ("70 characters") << seventy;
	// The row names are round figures: 70 + 2 + 70 makes 142 characters here, and four copies with
	// three separators make 286 in the next row.
	QTest::newRow ("140 characters") << seventy + ", " + seventy.toLower ();
	QTest::newRow ("300 characters") << QStringList { seventy, seventy, seventy, seventy }.join (", ");
	// The address has no spaces, so word wrap has few places to break it.
	QTest::newRow ("a long word") << "Check https://intranet.example.com/facilities/office-move/painting-request-form-2027";
}

// A long task title is shown whole: the label gets the height its lines need.
void ItemDialogsTest::commentShowsWholeTitle ()
{
	QFETCH (QString, title);

	// Declared before the dialog so that the dialog goes first; a parent destroyed earlier would
	// try to delete a child that lives on the stack.
	QWidget parent;
	EditCommentDialog dialog { title, "comment", &parent };
	const auto label = dialog.findChild<QLabel*> ("TaskNameLabel_");
	QSize labelSize;
	QRect labelRect;
	QRect dialogRect;
	// The geometry is taken inside the handler, while the dialog is shown and laid out.
	QCOMPARE (Run (dialog, [&] (QWidget*)
			{
				labelSize = label->size ();
				// Moves the label's corner into the dialog's coordinates, so that it can be
				// compared with the dialog's own rectangle.
				labelRect = QRect { label->mapTo (&dialog, QPoint {}), label->size () };
				dialogRect = dialog.rect ();
			}), int { QDialog::Accepted });
	// heightForWidth gives the height the wrapped text needs at the width the label really got.
	// The check after it rules out a label that is tall enough but runs past the dialog's edge.
	QVERIFY2 (labelSize.height () >= label->heightForWidth (labelSize.width ()),
			qPrintable (QString { "%1 for %2" }.arg (labelSize.height ()).arg (label->heightForWidth (labelSize.width ()))));
	QVERIFY (dialogRect.contains (labelRect));
}

void ItemDialogsTest::comment_data ()
{
	QTest::addColumn<QString> ("comment");
	QTest::addColumn<QString> ("shown");
	QTest::addColumn<QString> ("inHtml");

	// The angle brackets around the text show that it is the whole content of its element.
	QTest::newRow ("plain") << "call before noon" << "call before noon" << ">call before noon<";
	// Plain text must not be taken for markup: it is shown as given and escaped on the way out.
	QTest::newRow ("plain with markup characters") << "a < b & c" << "a < b & c" << "a &lt; b &amp; c";
	// Real markup is parsed, and QTextEdit writes bold as a font-weight style, not as a b element.
	QTest::newRow ("rich") << "<b>bold</b> move" << "bold move" << "font-weight";
	QTest::newRow ("empty") << "" << "" << "<body";
}

void ItemDialogsTest::comment ()
{
	QFETCH (QString, comment);
	QFETCH (QString, shown);
	QFETCH (QString, inHtml);

	EditCommentDialog dialog { "Some <i>task</i>", comment };
	const auto label = dialog.findChild<QLabel*> ("TaskNameLabel_");
	QVERIFY (label->wordWrap ());
	QVERIFY (label->textInteractionFlags () & Qt::TextSelectableByMouse);
	QVERIFY (label->textInteractionFlags () & Qt::TextSelectableByKeyboard);
	QVERIFY (label->textInteractionFlags () & Qt::LinksAccessibleByMouse);

	// Accepted with nothing typed, so the HTML below comes from the given comment alone.
	QCOMPARE (Run (dialog, [] (QWidget*) {}), int { QDialog::Accepted });
	QCOMPARE (label->text (), "Some <i>task</i>");
	QCOMPARE (dialog.findChild<QTextEdit*> ("EditField_")->toPlainText (), shown);

	const auto& html = dialog.GetComment ();
	QVERIFY2 (html.startsWith ("<!DOCTYPE HTML"), qPrintable (html));
	QVERIFY2 (html.contains (inHtml), qPrintable (html));

	// Read back, the HTML shows the same text.
	EditCommentDialog again { "t", html };
	// For example, "a < b & c" left as "a &lt; b &amp; c" and has to come back as "a < b & c".
	QCOMPARE (again.findChild<QTextEdit*> ("EditField_")->toPlainText (), shown);

	// Typed text is kept.
	Run (dialog,
			[] (QWidget *shown)
			{
				const auto field = shown->findChild<QTextEdit*> ("EditField_");
				// Puts the typed text after the existing comment instead of at the cursor's
				// present place.
				field->moveCursor (QTextCursor::End);
				QTest::keyClicks (field, " more");
			});
	QVERIFY (dialog.GetComment ().contains (" more"));
}

void ItemDialogsTest::date_data ()
{
	QTest::addColumn<QDateTime> ("given");
	QTest::addColumn<QDateTime> ("result");

	// The seconds are not zero, so losing them would show.
	const QDateTime some { { 2026, 5, 17 }, { 13, 45, 30 } };
	// Without a valid date the dialog starts from today at midnight.
	QTest::newRow ("invalid") << QDateTime {} << QDateTime { QDate::currentDate (), { 0, 0 } };
	QTest::newRow ("given") << some << some;
	// A valid midnight has the same zero time as the fallback but must keep its own day.
	QTest::newRow ("midnight") << QDateTime { { 2027, 1, 1 }, { 0, 0 } } << QDateTime { { 2027, 1, 1 }, { 0, 0 } };
}

void ItemDialogsTest::date ()
{
	QFETCH (QDateTime, given);
	QFETCH (QDateTime, result);

	EditDateDialog dialog { given };
	QCOMPARE (dialog.findChild<QTimeEdit*> ("TimeEdit_")->displayFormat (), "HH:mm:ss");
	QCOMPARE (Run (dialog, [] (QWidget*) {}), int { QDialog::Accepted });
	QCOMPARE (dialog.GetDateTime (), result);
	QCOMPARE (dialog.GetDateTime ().timeSpec (), Qt::LocalTime);

	// The user picks another day and types a time.
	Run (dialog,
			[] (QWidget *shown)
			{
				shown->findChild<QCalendarWidget*> ("DateEdit_")->setSelectedDate ({ 2026, 12, 24 });
				const auto time = shown->findChild<QTimeEdit*> ("TimeEdit_");
				time->setFocus ();
				// With the hour section selected the typed digits replace the hour and leave
				// minutes and seconds alone.
				time->setSelectedSection (QDateTimeEdit::HourSection);
				QTest::keyClicks (time, "07");
			});
	QCOMPARE (dialog.GetDateTime ().date (), (QDate { 2026, 12, 24 }));
	QCOMPARE (dialog.GetDateTime ().time ().hour (), 7);
}

// Creates a QApplication, which widgets need.
QTEST_MAIN (ItemDialogsTest)
#include "itemdialogstest.moc"
