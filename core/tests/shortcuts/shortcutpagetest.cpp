/*
 * Drives the shortcut settings page as a user would: fake plug-ins with registered actions are
 * added to a ShortcutManager, its tree is read or activated, and the outcome is compared with
 * QSettings and with what the plug-ins were told. Stored sequences are planted before AddObject or
 * before a late registration, as these are the points where the page takes them up. Key capture
 * runs in a modal dialog, so an edit queues its answer first and then activates the cell. The
 * settings and the proxy are renewed before each test, while pages and plug-ins live inside the
 * test that makes them.
 */
#include <QtTest>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <shortcuts/keysequencer.h>
#include <shortcuts/shortcutmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeplugin.h>
#include <tests/support/core/fakeshortcutsplugin.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/lookat.h>

using namespace Velnor;
using TestSupport::FakeShortcutsPlugin;

namespace
{
	// Keeps the order of the texts, which matters: the first sequence is shown in column 1 and the
	// second in column 2.
	QKeySequences_t Seqs (const QStringList& texts)
	{
		QKeySequences_t result;
		for (const auto& text : texts)
			result << QKeySequence { text };
		return result;
	}

	// Cells and filter use the native text, which on macOS differs from the portable "Ctrl+K".
	// Expected texts go through here so that the comparisons hold on each platform.
	QString Native (const QString& text)
	{
		return QKeySequence { text }.toString (QKeySequence::NativeText);
	}

	// Plants a value under the key the page reads, for example "Shortcuts/Twin/act". The list goes
	// in as a QVariant of a custom type, so initTestCase must have registered its stream operators
	// first.
	void Store (const QString& plugin, const QString& id, const QKeySequences_t& sequences)
	{
		QSettings settings { "Morvane", "Velnor" };
		settings.setValue ("Shortcuts/" + plugin + "/" + id, QVariant::fromValue (sequences));
	}

	// A missing key and a stored empty list both come back empty from here; IsStored tells them
	// apart.
	QKeySequences_t Stored (const QString& plugin, const QString& id)
	{
		return QSettings { "Morvane", "Velnor" }.value ("Shortcuts/" + plugin + "/" + id).value<QKeySequences_t> ();
	}

	bool IsStored (const QString& plugin, const QString& id)
	{
		return QSettings { "Morvane", "Velnor" }.contains ("Shortcuts/" + plugin + "/" + id);
	}

	// Registers a description with no QAction behind it, so a change made by the page can be seen
	// in SetCalls_ but not on an action.
	void AddAction (FakeShortcutsPlugin& plugin, const QString& id, const QString& text, const QStringList& keys)
	{
		plugin.Manager_.RegisterActionInfo (id, { text, Seqs (keys), {} });
	}

	// Found by object name, so the name "Tree_" is part of what these tests rely on.
	QTreeView* Tree (ShortcutManager& page)
	{
		return page.findChild<QTreeView*> ("Tree_");
	}

	// The row of an action in the page's view model.
	QModelIndex ViewIndex (ShortcutManager& page, const QString& id, int column)
	{
		// Taken from the view, so the indexes can be passed to its activated signal, and the rows
		// are the ones left after filtering and sorting.
		const auto model = Tree (page)->model ();
		for (int i = 0; i < model->rowCount (); ++i)
		{
			const auto& parent = model->index (i, 0);
			for (int j = 0; j < model->rowCount (parent); ++j)
			{
				const auto& index = model->index (j, 0, parent);
				// The id is read from column 0 and the index then moves to the wanted column. The
				// search runs over all plug-ins, so if two of them share an id the first match
				// wins.
				if (index.data (ShortcutManager::ActionIdRole).toString () == id)
					return index.sibling (j, column);
			}
		}
		// An unknown id gives an invalid index, which RowTexts turns into three empty strings.
		return {};
	}

	QStringList RowTexts (ShortcutManager& page, const QString& id)
	{
		QStringList result;
		for (int column = 0; column < 3; ++column)
			result << ViewIndex (page, id, column).data ().toString ();
		return result;
	}

	// Activates the action's cell and answers the key capture with handler.
	void Edit (ShortcutManager& page, const QString& id, int column, std::function<void (QWidget*)> handler)
	{
		// Has to be queued before the signal: the activation opens a modal dialog, and control
		// returns here only after the handler has closed it.
		TestSupport::AnswerNextModal (handler);
		emit Tree (page)->activated (ViewIndex (page, id, column));
	}

	std::function<void (QWidget*)> Press (Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
	{
		// Captured by value, since the lambda runs after Press has returned.
		return [key, mods] (QWidget *dialog)
		{
			QTest::keyPress (dialog, key, mods);
			QTest::keyRelease (dialog, key, mods);
		};
	}

	void Clear (QWidget *dialog)
	{
		dialog->findChild<QPushButton*> ("pushButton")->click ();
	}
}

class ShortcutPageTest : public QObject
{
	Q_OBJECT

	TestSupport::FakeCoreProxy_ptr Proxy_;
private slots:
	void initTestCase ()
	{
		qRegisterMetaType<QKeySequences_t> ("QKeySequences_t");
		// QSettings can save and load a custom type inside a QVariant only through registered
		// stream operators; without them Store and the page could not exchange lists.
		qRegisterMetaTypeStreamOperators<QKeySequences_t> ("QKeySequences_t");
	}

	void init ()
	{
		QSettings { "Morvane", "Velnor" }.clear ();
		// Replaces the proxy as well, because the previous one may still point at a page that was
		// destroyed with its test.
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
	}

	// Four actions cover the four cases: a stored list that differs, no stored list, a stored list
	// equal to the default, and a stored empty list.
	void rowsAndStoredSequences ()
	{
		ShortcutManager page { Proxy_ };
		Proxy_->ShortcutProxy_ = &page;

		FakeShortcutsPlugin plugin { Proxy_ };
		plugin.SetInfo ("Does things");
		AddAction (plugin, "b.Second", "Second", { "Ctrl+2", "Alt+2" });
		AddAction (plugin, "a.First", "First", { "Ctrl+1" });
		AddAction (plugin, "c.Same", "Same", { "Ctrl+3" });
		AddAction (plugin, "d.Cleared", "Cleared", { "Ctrl+4" });
		// The stored list replaces the defaults as a whole: { Ctrl+2, Alt+2 } becomes { F2 }, so
		// the alternate cell ends up empty.
		Store ("Shortcuts plugin", "b.Second", Seqs ({ "F2" }));
		Store ("Shortcuts plugin", "c.Same", Seqs ({ "Ctrl+3" }));
		// An empty list that is stored is not the same as no entry: it overrides Ctrl+4 and leaves
		// the action without keys.
		Store ("Shortcuts plugin", "d.Cleared", {});

		QVERIFY (!page.HasObject (&plugin));
		page.AddObject (&plugin);
		QVERIFY (page.HasObject (&plugin));

		// Only the actions whose stored sequences differ from the defaults are told.
		QCOMPARE (plugin.SetCalls_.size (), 2);
		// "b.Second" precedes "d.Cleared" both by registration and by id, so these two checks do
		// not settle which order the page follows.
		QCOMPARE (plugin.SetCalls_.at (0), qMakePair (QString { "b.Second" }, Seqs ({ "F2" })));
		QCOMPARE (plugin.SetCalls_.at (1), qMakePair (QString { "d.Cleared" }, QKeySequences_t {}));

		const auto model = Tree (page)->model ();
		QCOMPARE (model->rowCount (), 1);
		const auto& pluginIndex = model->index (0, 0);
		QCOMPARE (pluginIndex.data ().toString (), QString { "Shortcuts plugin" });
		QCOMPARE (pluginIndex.sibling (0, 1).data ().toString (), QString { "Does things" });
		QCOMPARE (pluginIndex.data (ShortcutManager::PluginObjectRole).value<QObject*> (), &plugin);
		QCOMPARE (model->headerData (2, Qt::Horizontal).toString (), QString { "Alternate" });

		QStringList order;
		for (int i = 0; i < model->rowCount (pluginIndex); ++i)
			order << model->index (i, 0, pluginIndex).data ().toString ();
		// Rows are sorted by the shown name. Registration order would give Second, First, Same,
		// Cleared, and id order First, Second, Same, Cleared.
		QCOMPARE (order, (QStringList { "Cleared", "First", "Same", "Second" }));
		QCOMPARE (RowTexts (page, "b.Second"), (QStringList { "Second", Native ("F2"), {} }));
		QCOMPARE (RowTexts (page, "d.Cleared"), (QStringList { "Cleared", {}, {} }));

		QCOMPARE (page.GetShortcuts (&plugin, "a.First"), Seqs ({ "Ctrl+1" }));
		QCOMPARE (page.GetShortcuts (&plugin, "b.Second"), Seqs ({ "F2" }));
		// An unknown id gives an empty list, the same answer as for a cleared action.
		QVERIFY (page.GetShortcuts (&plugin, "z.Unknown").isEmpty ());

		// Added once only.
		page.AddObject (&plugin);
		QCOMPARE (model->rowCount (), 1);
	}

	void nameColumnFitsNames_data ()
	{
		QTest::addColumn<bool> ("shownFirst");

		QTest::newRow ("added before the page is shown") << false;
		QTest::newRow ("added while the page is shown") << true;
	}

	// The name column is wide enough for the names of the plug-ins and of their actions.
	void nameColumnFitsNames ()
	{
		QFETCH (bool, shownFirst);

		ShortcutManager page { Proxy_ };
		Proxy_->ShortcutProxy_ = &page;
		if (shownFirst)
		{
			// Here the rows arrive in a tree that is already laid out, so the column has to grow
			// afterwards; in the other case it can be sized before the first show.
			page.show ();
			QVERIFY (QTest::qWaitForWindowExposed (&page));
		}

		// The last plug-in added holds the longest name.
		FakeShortcutsPlugin first { Proxy_, "org.Velnor.Tests.First", "Core" };
		AddAction (first, "a", "Show the last crash report", { "Ctrl+Shift+R" });
		FakeShortcutsPlugin second { Proxy_, "org.Velnor.Tests.Second", "Sprindle" };
		AddAction (second, "b", "Open the file server's settings", { "Ctrl+Shift+F" });
		AddAction (second, "c", "Send", {});
		page.AddObject (&first);
		page.AddObject (&second);

		// Does nothing in the case where the page is visible already.
		page.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&page));
		TestSupport::LookAt (&page);

		const auto tree = Tree (page);
		const auto& metrics = tree->fontMetrics ();
		for (const auto& text : { "Sprindle", "Open the file server's settings", "Show the last crash report" })
		{
			// Action names lie below the plug-in rows, hence the recursive match. Taking value (0)
			// of the result gives an invalid index, not an out-of-range access, when nothing
			// matches.
			const auto& index = tree->model ()->match (tree->model ()->index (0, 0), Qt::DisplayRole, text, 1,
					Qt::MatchExactly | Qt::MatchRecursive).value (0);
			QVERIFY (index.isValid ());
			// For the tree column this rectangle leaves out the indentation, so its width is the
			// room left for the item. A row under a collapsed parent has an empty rectangle, so
			// the check also needs the plug-in rows to be expanded.
			const auto& rect = tree->visualRect (index);
			QVERIFY2 (rect.width () >= metrics.horizontalAdvance (text),
					qPrintable (QString { "%1: %2 < %3" }.arg (text).arg (rect.width ()).arg (metrics.horizontalAdvance (text))));
		}
	}

	void refusedObjects ()
	{
		ShortcutManager page { Proxy_ };
		QObject plain;
		TestSupport::FakePlugin noShortcuts;

		// Must be set up before the call that warns. An expected message that does not arrive
		// fails the test, so this also checks that the warning is given.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "couldn't be casted to IInfo" });
		page.AddObject (&plain);
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "couldn't be casted to IInfo" });
		page.AddObject (nullptr);
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "could not be casted to IHaveShortcuts" });
		// This fake gets past the IInfo check and is refused one step later, for lacking
		// shortcuts. Asking for its shortcuts is enough to trigger the attempt to add it.
		QVERIFY (page.GetShortcuts (&noShortcuts, "x").isEmpty ());
		QCOMPARE (page.GetModel ()->rowCount (), 0);

		// An object asked about is added on the way.
		FakeShortcutsPlugin plugin { Proxy_ };
		AddAction (plugin, "x", "X", { "Ctrl+X" });
		QCOMPARE (page.GetShortcuts (&plugin, "x"), Seqs ({ "Ctrl+X" }));
		QVERIFY (page.HasObject (&plugin));
	}

	// The settings group is built from the plug-in's name, not from its unique id. Both plug-ins
	// therefore read "Shortcuts/Twin/act", and F9 replaces F1 in one and F2 in the other.
	void sameNameSharesTheGroup ()
	{
		ShortcutManager page { Proxy_ };
		Store ("Twin", "act", Seqs ({ "F9" }));
		FakeShortcutsPlugin one { Proxy_, "org.Velnor.Tests.One", "Twin" };
		FakeShortcutsPlugin two { Proxy_, "org.Velnor.Tests.Two", "Twin" };
		AddAction (one, "act", "Act", { "F1" });
		AddAction (two, "act", "Act", { "F2" });
		page.AddObject (&one);
		page.AddObject (&two);
		QCOMPARE (page.GetShortcuts (&one, "act"), Seqs ({ "F9" }));
		QCOMPARE (page.GetShortcuts (&two, "act"), Seqs ({ "F9" }));
	}

	// Follows one action through edit, cancel, apply and a restart. The inner block destroys the
	// first page and plug-in, so only QSettings carries anything over to the second pair.
	void editApplyCancelAndRestart ()
	{
		{
			ShortcutManager page { Proxy_ };
			FakeShortcutsPlugin plugin { Proxy_ };
			QAction action { "Open" };
			action.setShortcuts (Seqs ({ "Ctrl+O", "Alt+O" }));
			plugin.Manager_.RegisterAction ("Open", &action);
			AddAction (plugin, "Other", "Other", { "Ctrl+T" });
			page.AddObject (&plugin);
			// With nothing stored, adding the plug-in leaves its defaults alone and makes no call
			// to it.
			QVERIFY (plugin.SetCalls_.isEmpty ());

			// Two edits before applying keep the sequences from before the first.
			Edit (page, "Open", 1, Press (Qt::Key_K, Qt::ControlModifier));
			// An edit in column 1 replaces only the first sequence: { Ctrl+O, Alt+O } becomes {
			// Ctrl+K, Alt+O }.
			QCOMPARE (RowTexts (page, "Open"), (QStringList { "Open", Native ("Ctrl+K"), Native ("Alt+O") }));
			Edit (page, "Open", 2, Press (Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier));
			QCOMPARE (page.GetShortcuts (&plugin, "Open"), Seqs ({ "Ctrl+K", "Ctrl+Shift+J" }));
			// The saved role still holds { Ctrl+O, Alt+O } after the second edit. Had that edit
			// saved again, it would hold Ctrl+K and cancelling could not get back to Ctrl+O.
			QCOMPARE (ViewIndex (page, "Open", 0).data (ShortcutManager::SavedSequencesRole).value<QKeySequences_t> (),
					Seqs ({ "Ctrl+O", "Alt+O" }));

			// Cancelling puts the saved sequences back and empties the role. The plug-in is not
			// told, as it never heard of the pending edits.
			page.reject ();
			QCOMPARE (RowTexts (page, "Open"), (QStringList { "Open", Native ("Ctrl+O"), Native ("Alt+O") }));
			QVERIFY (ViewIndex (page, "Open", 0).data (ShortcutManager::SavedSequencesRole).isNull ());
			QVERIFY (plugin.SetCalls_.isEmpty ());
			QVERIFY (!IsStored ("Shortcuts plugin", "Open"));

			// Clearing the primary moves the alternate up.
			Edit (page, "Open", 0, Clear);
			// An edit on the name column counts as one of the primary. Removing Ctrl+O from {
			// Ctrl+O, Alt+O } leaves { Alt+O }, which now fills column 1.
			QCOMPARE (RowTexts (page, "Open"), (QStringList { "Open", Native ("Alt+O"), {} }));
			Edit (page, "Open", 1, Press (Qt::Key_F6));
			page.accept ();
			// F6 replaced the Alt+O that had moved up, so one sequence is stored. Two edits lead
			// to a single call to the plug-in, and the untouched "Other" is not written.
			QCOMPARE (Stored ("Shortcuts plugin", "Open"), Seqs ({ "F6" }));
			QVERIFY (!IsStored ("Shortcuts plugin", "Other"));
			QCOMPARE (plugin.SetCalls_.size (), 1);
			QCOMPARE (action.shortcuts (), Seqs ({ "F6" }));

			// Restoring the defaults by hand still stores them.
			Edit (page, "Other", 1, Press (Qt::Key_T, Qt::ControlModifier));
			page.accept ();
			QCOMPARE (Stored ("Shortcuts plugin", "Other"), Seqs ({ "Ctrl+T" }));
		}

		// The next run applies what was stored.
		ShortcutManager page { Proxy_ };
		FakeShortcutsPlugin plugin { Proxy_ };
		QAction action { "Open" };
		action.setShortcuts (Seqs ({ "Ctrl+O", "Alt+O" }));
		plugin.Manager_.RegisterAction ("Open", &action);
		page.AddObject (&plugin);
		// The action starts with two defaults again, and the stored { F6 } replaces both.
		QCOMPARE (action.shortcuts (), Seqs ({ "F6" }));
	}

	void captureEdgeCases ()
	{
		ShortcutManager page { Proxy_ };
		FakeShortcutsPlugin plugin { Proxy_ };
		AddAction (plugin, "act", "Act", { "Ctrl+A", "Alt+A" });
		page.AddObject (&plugin);

		// Modifiers alone cancel.
		Edit (page, "act", 1, [] (QWidget *dialog)
				{
					QTest::keyPress (dialog, Qt::Key_Control, Qt::ControlModifier);
					QTest::keyRelease (dialog, Qt::Key_Control, Qt::NoModifier);
				});
		// A null saved role shows that no edit was recorded at all, which unchanged sequences
		// alone would not prove.
		QVERIFY (ViewIndex (page, "act", 0).data (ShortcutManager::SavedSequencesRole).isNull ());

		// Escape is captured like any key.
		Edit (page, "act", 2, Press (Qt::Key_Escape));
		// A plain QDialog closes as rejected on Escape, so the capture has to take the key before
		// that handling does.
		QCOMPARE (page.GetShortcuts (&plugin, "act"), Seqs ({ "Ctrl+A", "Esc" }));

		Edit (page, "act", 2, Clear);
		// Clearing the alternate shortens the list to one entry and leaves no empty second
		// sequence behind.
		QCOMPARE (page.GetShortcuts (&plugin, "act"), Seqs ({ "Ctrl+A" }));

		// Plug-in rows are not edited.
		int shown = 0;
		// The handler counts and also answers, so a dialog opened by mistake would fail the check
		// below without blocking the test.
		const auto answerer = TestSupport::AnswerNextModal ([&shown] (QWidget *dialog) { ++shown; Clear (dialog); });
		emit Tree (page)->activated (Tree (page)->model ()->index (0, 0));
		// Gives a dialog that should not come the time to appear; checking the count at once would
		// prove little.
		QTest::qWait (50);
		QCOMPARE (shown, 0);
		// This handler was never used and would otherwise wait for the next modal dialog, perhaps
		// one of another test.
		delete answerer.data ();
	}

	// Uses the dialog without exec, so accepting shows only in result ().
	void keySequencerForm ()
	{
		KeySequencer dialog { "Set primary shortcut:" };
		QCOMPARE (dialog.windowTitle (), QString { "Press key sequence" });
		QCOMPARE (dialog.size (), QSize (262, 79));
		QVERIFY (dialog.GetCapturedSequence ().isEmpty ());
		QTest::keyPress (&dialog, Qt::Key_Q, Qt::AltModifier | Qt::MetaModifier);
		QTest::keyRelease (&dialog, Qt::Key_Q, Qt::AltModifier | Qt::MetaModifier);
		QCOMPARE (dialog.result (), int { QDialog::Accepted });
		// The modifiers and the key are added into one code, which makes a single chord and not a
		// sequence of three.
		QCOMPARE (dialog.GetCapturedSequence (), QKeySequence { Qt::ALT + Qt::META + Qt::Key_Q });
	}

	void filter ()
	{
		ShortcutManager page { Proxy_ };
		FakeShortcutsPlugin plugin { Proxy_ };
		AddAction (plugin, "open", "Open file", { "Ctrl+O" });
		AddAction (plugin, "save", "Save", { "Ctrl+S", "F2" });
		page.AddObject (&plugin);
		FakeShortcutsPlugin other { Proxy_, "org.Velnor.Tests.Other", "Other" };
		AddAction (other, "x", "Unrelated", { "Ctrl+U" });
		page.AddObject (&other);

		const auto line = page.findChild<QLineEdit*> ("FilterLine_");
		const auto model = Tree (page)->model ();
		// Flattens the filtered tree: each plug-in's name, followed by the names of its actions
		// that are still visible.
		const auto visible = [model]
		{
			QStringList result;
			for (int i = 0; i < model->rowCount (); ++i)
			{
				const auto& parent = model->index (i, 0);
				result << parent.data ().toString ();
				for (int j = 0; j < model->rowCount (parent); ++j)
					result << model->index (j, 0, parent).data ().toString ();
			}
			return result;
		};

		line->setText ("FILE");
		// Matching ignores case, so "FILE" finds "Open file". Plug-in rows stay even when no
		// action of theirs matches, which is why "Other" is listed without "Unrelated".
		QCOMPARE (visible (), (QStringList { "Other", "Shortcuts plugin", "Open file" }));
		line->setText (Native ("Ctrl+S"));
		QCOMPARE (visible (), (QStringList { "Other", "Shortcuts plugin", "Save" }));
		line->setText (Native ("F2"));
		// F2 is the alternate of "Save"; the filter looks at the primary text but not at this one,
		// so no action is left.
		QCOMPARE (visible (), (QStringList { "Other", "Shortcuts plugin" }));
		line->clear ();
		// Two plug-in rows and three actions.
		QCOMPARE (visible ().size (), 5);
	}

	void lateActionsKeepTheirDefaults ()
	{
		ShortcutManager page { Proxy_ };
		Proxy_->ShortcutProxy_ = &page;
		FakeShortcutsPlugin plugin { Proxy_ };
		AddAction (plugin, "early", "Early", { "Ctrl+E" });
		page.AddObject (&plugin);

		// Registered after the page answered: no stored sequences, its own defaults stay.
		QAction late { "Late" };
		late.setShortcut (QKeySequence { "Ctrl+L" });
		plugin.Manager_.RegisterAction ("late", &late);
		QCOMPARE (late.shortcuts (), Seqs ({ "Ctrl+L" }));
		// The row appears although AddObject ran before the action was registered.
		QCOMPARE (RowTexts (page, "late"), (QStringList { "Late", Native ("Ctrl+L"), {} }));

		// With stored sequences those apply.
		Store ("Shortcuts plugin", "stored", Seqs ({ "F4" }));
		QAction stored { "Stored" };
		stored.setShortcut (QKeySequence { "Ctrl+R" });
		plugin.Manager_.RegisterAction ("stored", &stored);
		QCOMPARE (stored.shortcuts (), Seqs ({ "F4" }));

		// And a stored empty list clears them.
		Store ("Shortcuts plugin", "cleared", {});
		QAction cleared { "Cleared" };
		cleared.setShortcut (QKeySequence { "Ctrl+D" });
		plugin.Manager_.RegisterAction ("cleared", &cleared);
		// Here the key exists with an empty list, so Ctrl+D is removed; for "late" there was no
		// key, and Ctrl+L stayed.
		QVERIFY (cleared.shortcuts ().isEmpty ());
	}
};

// Creates a QApplication, which the widgets need. The moc include has to follow, as the class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN (ShortcutPageTest)
#include "shortcutpagetest.moc"
