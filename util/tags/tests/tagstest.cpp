/*
 * Tests the parts of tag entry: splitting and joining names, a selector with a tickable list, a
 * completion model, a completer, and the line edit that joins them. The simpler tests drive one
 * class alone, while the later ones use a fixture in which typed text, popup choices and ticks act
 * on each other. Signal spies are created after the preparing calls, so they count only what the
 * checked step emits. Tests that type into the edit first show and focus its window.
 */
#include <QtTest>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <util/tags/categoryselector.h>
#include <util/tags/tagnames.h>
#include <util/tags/tagscompleter.h>
#include <util/tags/tagscompletionmodel.h>
#include <util/tags/tagslineedit.h>

using namespace Velnor::Util;

namespace
{
	// Finds the tree by its object name, so a renamed widget gives null here and the callers,
	// which do not check, would crash.
	QTreeWidget* GetTree (CategorySelector& selector)
	{
		return selector.findChild<QTreeWidget*> ("Tree_");
	}

	QStringList GetRows (CategorySelector& selector)
	{
		QStringList result;
		const auto tree = GetTree (selector);
		for (int i = 0; i < tree->topLevelItemCount (); ++i)
			result << tree->topLevelItem (i)->text (0);
		return result;
	}

	// An edit with a completer over its own model, shown and focused.
	struct EditFixture
	{
		QWidget Window_;
		TagsCompletionModel Model_;
		// Window_ owns the edit as its parent, so the fixture frees nothing itself, and a test may
		// delete the edit early.
		TagsLineEdit *Edit_ = new TagsLineEdit { &Window_ };
		TagsCompleter *Completer_ = new TagsCompleter { Edit_ };

		explicit EditFixture (const QStringList& tags)
		{
			Model_.UpdateTags (tags);
			// Makes the completions come from the tags given to this fixture, so a test can add
			// more through Model_.
			Completer_->OverrideModel (&Model_);
		}

		// Returns false if the window does not become active or the edit gets no focus. Callers
		// verify the result, since without focus their key presses prove nothing.
		bool Show ()
		{
			Window_.resize (300, 50);
			Window_.show ();
			QApplication::setActiveWindow (&Window_);
			Edit_->setFocus ();
			return QTest::qWaitForWindowActive (&Window_) && Edit_->hasFocus ();
		}
	};
}

class TagsTest : public QObject
{
	Q_OBJECT
private slots:
	void names_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("names");
		QTest::newRow ("empty part dropped") << "a;;b" << QStringList { "a", "b" };
		QTest::newRow ("trimmed") << "  a ;  b c " << QStringList { "a", "b c" };
		// Empty parts are dropped before the names are trimmed, so a part that is only a blank
		// survives as an empty name, while the one in "a;;b" does not.
		QTest::newRow ("blank part kept empty") << "a; ;b" << QStringList { "a", "", "b" };
		QTest::newRow ("empty") << "" << QStringList {};
	}

	void names ()
	{
		QFETCH (QString, text);
		QFETCH (QStringList, names);
		QCOMPARE (SplitTagNames (text), names);
		QCOMPARE (JoinTagNames ({ "a", "b" }), QString { "a; b" });
	}

	void possibleSelections_data ()
	{
		QTest::addColumn<QStringList> ("categories");
		QTest::addColumn<bool> ("sort");
		QTest::addColumn<QStringList> ("rows");
		QTest::newRow ("sorted") << QStringList { "b", "a", "c" } << true << QStringList { "a", "b", "c" };
		QTest::newRow ("unsorted") << QStringList { "b", "a", "c" } << false << QStringList { "b", "a", "c" };
		// Sorting goes by character code, where capitals come before small letters: B is 66 and a
		// is 97.
		QTest::newRow ("case-sensitive") << QStringList { "b", "B", "a" } << true << QStringList { "B", "a", "b" };
		QTest::newRow ("empty dropped") << QStringList { "b", "", "a" } << true << QStringList { "a", "b" };
	}

	void possibleSelections ()
	{
		QFETCH (QStringList, categories);
		QFETCH (bool, sort);
		QFETCH (QStringList, rows);

		CategorySelector selector;
		selector.SetCaption ("Tags");
		QSignalSpy spy { &selector, &CategorySelector::tagsSelectionChanged };
		selector.setPossibleSelections (categories, sort);
		QCOMPARE (GetRows (selector), rows);
		QCOMPARE (GetTree (selector)->headerItem ()->text (0), QString { "Tags" });
		// Nothing was ticked before or after.
		QCOMPARE (spy.size (), 0);
	}

	void possibleSelectionsKeepTicks_data ()
	{
		QTest::addColumn<QStringList> ("categories");
		QTest::addColumn<QStringList> ("ticked");
		QTest::addColumn<bool> ("emitted");
		// The row c goes and d comes, but the ticked set is still a and b, so there is nothing to
		// announce.
		QTest::newRow ("all ticks remain") << QStringList { "a", "b", "d" } << QStringList { "a", "b" } << false;
		QTest::newRow ("one tick gone") << QStringList { "b", "d" } << QStringList { "b" } << true;
		// Two ticks vanish in one call, and a single signal carries the final, empty list.
		QTest::newRow ("every tick gone") << QStringList { "d" } << QStringList {} << true;
	}

	void possibleSelectionsKeepTicks ()
	{
		QFETCH (QStringList, categories);
		QFETCH (QStringList, ticked);
		QFETCH (bool, emitted);

		CategorySelector selector;
		selector.setPossibleSelections ({ "a", "b", "c" });
		selector.SetSelections ({ "a", "b" });
		QSignalSpy spy { &selector, &CategorySelector::tagsSelectionChanged };
		selector.setPossibleSelections (categories);
		QCOMPARE (selector.GetSelections (), ticked);
		QCOMPARE (spy.size (), emitted ? 1 : 0);
		if (emitted)
			QCOMPARE (spy [0][0].toStringList (), ticked);
	}

	void selectAllAndNone ()
	{
		CategorySelector selector;
		// The rows are sorted when the second argument is left out, so indexes 0, 1 and 2 below
		// stand for a, b and c, not for the order given here.
		selector.setPossibleSelections ({ "c", "a", "b" });
		QSignalSpy spy { &selector, &CategorySelector::tagsSelectionChanged };

		selector.selectAll ();
		QCOMPARE (selector.GetSelectedIndexes (), (QList<int> { 0, 1, 2 }));
		// Three rows change, but listeners hear of it once, with the complete list.
		QCOMPARE (spy.size (), 1);
		QCOMPARE (spy [0][0].toStringList (), (QStringList { "a", "b", "c" }));

		selector.selectNone ();
		QCOMPARE (selector.GetSelections (), QStringList {});
		QCOMPARE (spy.size (), 2);
		QCOMPARE (spy [1][0].toStringList (), QStringList {});
	}

	void lineText_data ()
	{
		QTest::addColumn<QStringList> ("categories");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("ticked");
		QTest::newRow ("separator") << QStringList { "a", "b", "c" } << "a; b" << QStringList { "a", "b" };
		// The text is split at a semicolon followed by a blank. Without the blank it is one name,
		// "a;b", which no row has.
		QTest::newRow ("semicolon alone") << QStringList { "a", "b" } << "a;b" << QStringList {};
		// The unsplit text is itself a tag here, so that row is ticked and b is not.
		QTest::newRow ("literal whole text") << QStringList { "a;b", "b" } << "a;b" << QStringList { "a;b" };
		QTest::newRow ("case-sensitive") << QStringList { "a", "b" } << "A; b" << QStringList { "b" };
	}

	void lineText ()
	{
		QFETCH (QStringList, categories);
		QFETCH (QString, text);
		QFETCH (QStringList, ticked);

		CategorySelector selector;
		selector.setPossibleSelections (categories);
		QSignalSpy spy { &selector, &CategorySelector::tagsSelectionChanged };
		selector.lineTextChanged (text);
		QCOMPARE (selector.GetSelections (), ticked);
		// Ticks that mirror the text are silent; a signal would report the user's typing as a
		// choice made in the selector.
		QCOMPARE (spy.size (), 0);
	}

	void userTickEmitsOnce ()
	{
		CategorySelector selector;
		selector.setPossibleSelections ({ "a", "b" });
		selector.SetSelections ({ "a" });
		QSignalSpy spy { &selector, &CategorySelector::tagsSelectionChanged };

		// Changing the item's check state makes the tree report a change just as a click does. Row
		// 1 is b, and the signal carries all ticks, not only the new one.
		GetTree (selector)->topLevelItem (1)->setCheckState (0, Qt::Checked);
		QCOMPARE (spy.size (), 1);
		QCOMPARE (spy [0][0].toStringList (), (QStringList { "a", "b" }));
	}

	void buttonsFollowParent ()
	{
		CategorySelector alone;
		const auto box = alone.findChild<QDialogButtonBox*> ("ButtonsBox_");
		QCOMPARE (box->standardButtons (), QDialogButtonBox::Close);
		// isHidden gives the box's own state. isVisible would be false for both boxes, since
		// neither selector is shown.
		QVERIFY (!box->isHidden ());

		QWidget parent;
		CategorySelector child { &parent };
		QVERIFY (child.findChild<QDialogButtonBox*> ("ButtonsBox_")->isHidden ());
		QVERIFY (child.windowFlags () & Qt::WindowStaysOnTopHint);
		QCOMPARE (child.windowTitle (), QString { "Tags selector" });
	}

	void staysOnScreen ()
	{
		CategorySelector selector;
		selector.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&selector));
		const auto& available = selector.screen ()->availableGeometry ();
		// The division comes first and drops the remainder: a height of 800 gives 266 * 2 = 532,
		// while 800 * 2 / 3 would give 533. The order must stay the same as the selector's
		// rounding.
		QCOMPARE (selector.minimumHeight (), available.height () / 3 * 2);

		// This leaves 10 pixels of the selector inside the available width. It has to come back
		// until its right edge fits, which is awaited because window moves may settle only after
		// events are handled.
		selector.move (available.width () - 10, 0);
		QTRY_COMPARE (selector.pos ().x (), available.width () - selector.width ());
	}

	void completionModelOnlyGrows ()
	{
		TagsCompletionModel model;
		model.UpdateTags ({ "a", "b" });
		QSignalSpy spy { &model, &TagsCompletionModel::tagsUpdated };
		// The names are merged in: a stays although this list lacks it, b is not doubled, and the
		// signal carries the whole result rather than just c.
		model.UpdateTags ({ "b", "c" });
		QCOMPARE (model.stringList (), (QStringList { "a", "b", "c" }));
		QCOMPARE (spy.size (), 1);
		QCOMPARE (spy [0][0].toStringList (), (QStringList { "a", "b", "c" }));
	}

	void textUnderCursor_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<int> ("cursor");
		QTest::addColumn<QString> ("fragment");
		QTest::newRow ("single") << "abc" << 3 << "abc";
		QTest::newRow ("last") << "a; bc" << 5 << "; bc";
		// Position 4 lies between b and c. The fragment starts at the separator before the cursor,
		// which it includes, and ends before the next one.
		QTest::newRow ("middle") << "a; bc; d" << 4 << "; bc";
		QTest::newRow ("first") << "ab; c" << 1 << "ab";
		QTest::newRow ("wide blank") << "a;   bc" << 7 << ";   bc";
	}

	void textUnderCursor ()
	{
		QFETCH (QString, text);
		QFETCH (int, cursor);
		QFETCH (QString, fragment);

		TagsLineEdit edit;
		edit.setText (text);
		edit.setCursorPosition (cursor);
		QCOMPARE (edit.textUnderCursor (), fragment);

		TagsCompleter completer { &edit };
		// The completer strips the semicolon and the blanks around the name, so ";   bc" is
		// completed as "bc".
		QCOMPARE (completer.splitPath (fragment).value (0), fragment.remove (';').trimmed ());
	}

	void insertTag_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("result");
		QTest::newRow ("after separator") << "a; b" << "a; bar";
		QTest::newRow ("prefix of tag") << "b" << "bar";
		QTest::newRow ("no separator") << "x" << "bar";
		// The chosen tag replaces the last part, and the text before it is tidied too: the two
		// blanks inside the first tag become one.
		QTest::newRow ("runs of blanks") << "a  c; b" << "a c; bar";
	}

	void insertTag ()
	{
		QFETCH (QString, text);
		QFETCH (QString, result);

		EditFixture f { { "bar" } };
		// setText leaves the cursor at the end, so the last tag is the one that gets replaced.
		f.Edit_->setText (text);
		QSignalSpy chosen { f.Edit_, &TagsLineEdit::tagsChosen };
		// Stands for a choice in the popup, so this test needs no visible window.
		emit f.Completer_->activated (QString { "bar" });
		QCOMPARE (f.Edit_->text (), result);
		QCOMPARE (chosen.size (), 1);
	}

	void completesWhileTyping ()
	{
		EditFixture f { { "bar", "baz", "foo" } };
		QVERIFY (f.Show ());

		QTest::keyClicks (f.Edit_, "a; b");
		const auto popup = f.Completer_->popup ();
		QTRY_VERIFY (popup->isVisible ());
		// Only the part after the separator is completed: b fits bar and baz but not foo.
		QCOMPARE (f.Completer_->completionCount (), 2);
		// The first match is already current, so Return below accepts it without an arrow key.
		QCOMPARE (popup->currentIndex ().data ().toString (), QString { "bar" });

		QSignalSpy chosen { f.Edit_, &TagsLineEdit::tagsChosen };
		QTest::keyClick (popup, Qt::Key_Return);
		QCOMPARE (f.Edit_->text (), QString { "a; bar" });
		QCOMPARE (chosen.size (), 1);
	}

	void modifiersKeepPopupClosed_data ()
	{
		QTest::addColumn<Qt::Key> ("key");
		QTest::addColumn<Qt::KeyboardModifiers> ("modifiers");
		QTest::addColumn<bool> ("opens");
		QTest::newRow ("lower case") << Qt::Key_B << Qt::KeyboardModifiers {} << true;
		QTest::newRow ("shift") << Qt::Key_B << Qt::KeyboardModifiers { Qt::ShiftModifier } << false;
		QTest::newRow ("control") << Qt::Key_B << Qt::KeyboardModifiers { Qt::ControlModifier } << false;
	}

	void modifiersKeepPopupClosed ()
	{
		QFETCH (Qt::Key, key);
		QFETCH (Qt::KeyboardModifiers, modifiers);
		QFETCH (bool, opens);

		// The tags cover both cases of the letter, so a popup that stays closed with Shift is not
		// for want of a match.
		EditFixture f { { "bar", "Bar" } };
		QVERIFY (f.Show ());
		QTest::keyClick (f.Edit_, key, modifiers);
		// A popup that stays closed gives nothing to wait for, so the test allows a fixed time
		// before it looks.
		QTest::qWait (50);
		QCOMPARE (f.Completer_->popup ()->isVisible (), opens);
	}

	void popupKeysSkipEdit_data ()
	{
		QTest::addColumn<Qt::Key> ("key");
		QTest::newRow ("escape") << Qt::Key_Escape;
		QTest::newRow ("tab") << Qt::Key_Tab;
		QTest::newRow ("backtab") << Qt::Key_Backtab;
		QTest::newRow ("return") << Qt::Key_Return;
		QTest::newRow ("enter") << Qt::Key_Enter;
	}

	void popupKeysSkipEdit ()
	{
		QFETCH (Qt::Key, key);

		EditFixture f { { "bar" } };
		QVERIFY (f.Show ());
		QTest::keyClicks (f.Edit_, "b");
		QTRY_VERIFY (f.Completer_->popup ()->isVisible ());

		QSignalSpy returned { f.Edit_, &QLineEdit::returnPressed };
		// A key event starts out accepted, so the check below shows that the edit ignored it.
		// While the popup is open these keys are left to the completer: the edit must neither
		// report Return nor change its text.
		QKeyEvent event { QEvent::KeyPress, key, Qt::NoModifier };
		QApplication::sendEvent (f.Edit_, &event);
		QVERIFY (!event.isAccepted ());
		QCOMPARE (returned.size (), 0);
		QCOMPARE (f.Edit_->text (), QString { "b" });
	}

	void selectorFollowsText ()
	{
		EditFixture f { { "b", "a" } };
		f.Edit_->AddSelector ();
		const auto selector = f.Window_.findChild<CategorySelector*> ();
		QVERIFY (selector);
		QVERIFY (selector->isHidden ());
		QCOMPARE (GetRows (*selector), (QStringList { "a", "b" }));

		// The button inside the edit, with the room it takes.
		const auto button = f.Edit_->findChild<QToolButton*> ();
		QVERIFY (button);
		QVERIFY (f.Edit_->styleSheet ().contains ("padding-right"));

		// New tags reach the selector.
		f.Model_.UpdateTags ({ "c" });
		QCOMPARE (GetRows (*selector), (QStringList { "a", "b", "c" }));

		// The text ticks, the ticks write the text.
		f.Edit_->setText ("a; c");
		QCOMPARE (selector->GetSelections (), (QStringList { "a", "c" }));

		QSignalSpy chosen { f.Edit_, &TagsLineEdit::tagsChosen };
		// Row 1 is b. The text is rewritten in the order of the rows, so b lands between a and c
		// and not at the end.
		GetTree (*selector)->topLevelItem (1)->setCheckState (0, Qt::Checked);
		QCOMPARE (f.Edit_->text (), QString { "a; b; c" });
		QCOMPARE (chosen.size (), 1);

		// Sets the text and the ticks together: a and c lose theirs.
		f.Edit_->setTags ({ "b" });
		QCOMPARE (f.Edit_->text (), QString { "b" });
		QCOMPARE (selector->GetSelections (), QStringList { "b" });

		// The guard turns null when its object is destroyed, so it shows whether the selector went
		// with the edit; a plain pointer would just dangle.
		QPointer<CategorySelector> guard { selector };
		delete f.Edit_;
		QVERIFY (!guard);
	}

	// New possible tags keep what the user typed and the ticks that still exist.
	void tagsUpdateKeepsText_data ()
	{
		QTest::addColumn<QStringList> ("newTags");
		QTest::addColumn<QStringList> ("ticked");
		QTest::newRow ("typed tags gone") << QStringList { "work" } << QStringList {};
		QTest::newRow ("one typed tag remains") << QStringList { "home", "work" } << QStringList { "home" };
	}

	void tagsUpdateKeepsText ()
	{
		QFETCH (QStringList, newTags);
		QFETCH (QStringList, ticked);

		EditFixture f { { "home", "shop" } };
		f.Edit_->AddSelector ();
		const auto selector = f.Window_.findChild<CategorySelector*> ();
		QVERIFY (selector);
		f.Edit_->setText ("home; shop");
		QCOMPARE (selector->GetSelections (), (QStringList { "home", "shop" }));

		QSignalSpy chosen { f.Edit_, &TagsLineEdit::tagsChosen };
		QSignalSpy edited { f.Edit_, &QLineEdit::textChanged };
		// Replacing the rows can drop ticks, which the selector announces by itself. The edit must
		// not treat that as a choice, or with only "work" left the typed "home; shop" would be
		// wiped.
		f.Edit_->handleTagsUpdated (newTags);
		QCOMPARE (GetRows (*selector), newTags);
		QCOMPARE (f.Edit_->text (), QString { "home; shop" });
		QCOMPARE (selector->GetSelections (), ticked);
		QCOMPARE (chosen.size (), 0);
		QCOMPARE (edited.size (), 0);

		// The tags coming back tick what the text names again.
		f.Edit_->handleTagsUpdated ({ "home", "shop", "work" });
		QCOMPARE (selector->GetSelections (), (QStringList { "home", "shop" }));
		QCOMPARE (f.Edit_->text (), QString { "home; shop" });
		QCOMPARE (chosen.size (), 0);
	}

	void selectorGoesWithParent ()
	{
		// The edit's parent owns both in Qt's tree; each is deleted once.
		auto window = new QWidget;
		const auto edit = new TagsLineEdit { window };
		new TagsCompleter { edit };
		edit->AddSelector ();
		// The selector is reached through the window and guarded, since the window's deletion
		// below must take it along.
		QPointer<CategorySelector> selector { window->findChild<CategorySelector*> () };
		QVERIFY (selector);
		delete window;
		QVERIFY (!selector);
	}
};

// Creates the QApplication that widgets need before any test runs.
QTEST_MAIN (TagsTest)
#include "tagstest.moc"
