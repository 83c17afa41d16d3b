/*
 * Runs the plug-in inside a fake core and chat host and checks it through a chat editor that is
 * really shown. World wires these together, RightClick and MenuKey request the context menu, and
 * Marked and Texts turn underlines and menu entries into plain lists to compare. A MenuAnswers has
 * to exist before a menu is requested, because its timer records, answers and closes the popup.
 * Scripted providers control who gives a checker; the loaded Hunspell fixture supplies real
 * suggestions.
 */
#include <QtTest>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPluginLoader>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <interfaces/ispellcheckprovider.h>
#include <tests/support/childprocess.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/tolvek/fakechattab.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimprotocol.h>
#include <plugins/tolvek/wendmark/plugin.h>
#include "scriptedchecker.h"

using namespace Velnor;
using namespace Velnor::TestSupport;
namespace Wm = Velnor::Tolvek::Wendmark;
using Wm::Test::ScriptedChecker;
using Wm::Test::ScriptedProvider;

namespace
{
	// A host with one contact, the plug-in and the providers given, in their order.
	struct World
	{
		FakeCoreProxy_ptr Core_ = FakeCoreProxy::Make ();
		FakeImHost Host_;
		// The initialiser uses Host_, so Bob_ has to be declared after it.
		FakeImEntry *Bob_ = Host_.AddEntry (Host_.AddAccount (Host_.AddProtocol ("Proto", "proto"), "Work", "work"),
				Tolvek::EntryKindContact, "bob", "bob@host");
		Wm::Plugin Plugin_;

		explicit World (const QObjectList& providers)
		{
			// The providers must be registered before the plug-in is initialised, as it looks for
			// a checker while World is being built.
			for (const auto provider : providers)
				Core_->GetFakePluginsManager ()->AddPlugin (provider);
			Plugin_.Init (Core_);
			Host_.AddPlugin (&Plugin_);
			Plugin_.SecondInit ();
		}

		// The chat's editor, shown, with the text.
		QTextEdit* Edit (const QString& text)
		{
			const auto tab = Host_.OpenChat (Bob_);
			tab->resize (400, 200);
			tab->show ();
			if (!QTest::qWaitForWindowExposed (tab))
				return nullptr;
			const auto edit = tab->getMsgEdit ();
			// The text is set last, as an edit in an editor already on screen; the tests then read
			// the marks without waiting.
			edit->setPlainText (text);
			return edit;
		}
	};

	// The centre of the character at pos, in the edit's viewport.
	QPoint ViewportPoint (QTextEdit *edit, int pos)
	{
		QTextCursor cursor { edit->document () };
		cursor.setPosition (pos);
		const auto& before = edit->cursorRect (cursor);
		// The cursor rectangles before and after the character give its left and right edges,
		// which holds while both positions are on the same line.
		cursor.setPosition (pos + 1);
		const auto& after = edit->cursorRect (cursor);
		return { (before.left () + after.left ()) / 2, before.center ().y () };
	}

	// A right click as the window system gives it: the press, then the context-menu event.
	void RightClick (QTextEdit *edit, int pos)
	{
		const auto window = edit->window ();
		const auto& point = edit->viewport ()->mapTo (window, ViewportPoint (edit, pos));
		// The click goes to the native window, because QTest::mouseClick on a widget delivers
		// mouse events only and no context-menu event.
		QTest::mouseClick (window->windowHandle (), Qt::RightButton, Qt::NoModifier, point);
	}

	// The menu key: the context-menu event at the text cursor, to the focused editor.
	void MenuKey (QTextEdit *edit, int pos)
	{
		auto cursor = edit->textCursor ();
		cursor.setPosition (pos);
		// The text cursor is moved as well, so that it and the event's position name the same
		// character.
		edit->setTextCursor (cursor);
		// The event is sent to the editor and not to its viewport, so the point is mapped to the
		// editor's coordinates, which include the frame.
		const auto& point = edit->viewport ()->mapTo (edit, ViewportPoint (edit, pos));
		QContextMenuEvent event { QContextMenuEvent::Keyboard, point, edit->mapToGlobal (point) };
		QApplication::sendEvent (edit, &event);
	}

	QStringList Texts (QWidget *menu)
	{
		QStringList result;
		for (const auto action : menu->actions ())
			result << (action->isSeparator () ? QString { "--" } : action->text ());
		return result;
	}

	QStringList StandardTexts (QTextEdit *edit)
	{
		// The caller owns the menu that createStandardContextMenu returns. Only texts are
		// compared, not enabled states, so it can be built after the text has changed.
		const std::unique_ptr<QMenu> menu { edit->createStandardContextMenu () };
		return Texts (menu.get ());
	}

	QList<QPair<int, int>> Marked (QTextEdit *edit)
	{
		QList<QPair<int, int>> result;
		for (const auto& range : edit->document ()->firstBlock ().layout ()->formats ())
			if (range.format.underlineStyle () == QTextCharFormat::SpellCheckUnderline)
				result.append ({ range.start, range.length });
		return result;
	}

	// Records the menus shown and answers each: chooses the action of that text, or closes.
	struct MenuAnswers
	{
		QList<QStringList> Shown_;
		QList<QPointer<QWidget>> Menus_;
		QString Choose_;
		std::function<void ()> While_;
		// The callback uses the members above through this. Being declared last, the timer is
		// destroyed first and cannot fire into members already gone.
		std::unique_ptr<QTimer> Timer_ = AnswerEveryPopup ([this] (QWidget *popup)
				{
					// While_ may destroy the popup, so its texts are read before that call and the
					// guard is tested after it. The copy in Menus_ lets a test see when the menu
					// is deleted.
					const QPointer<QWidget> guard { popup };
					Shown_ << Texts (popup);
					Menus_ << guard;
					if (While_)
						While_ ();
					if (!guard)
						return;
					for (const auto action : popup->actions ())
						if (!Choose_.isEmpty () && action->text () == Choose_)
						{
							action->trigger ();
							break;
						}
					// Triggering an action from code does not close the menu, so it is closed here
					// in either case.
					popup->close ();
				});
	};

	ISpellCheckProvider* LoadHunspellProvider (QPluginLoader& loader)
	{
		loader.setFileName (ModuleFile ("velnor_fixture_hunspellprovider"));
		if (!loader.load ())
			return nullptr;
		return qobject_cast<ISpellCheckProvider*> (loader.instance ());
	}
}

class PluginTest : public QObject
{
	Q_OBJECT

	QPluginLoader Loader_;
	ISpellCheckProvider *Hunspell_ = nullptr;
private slots:
	void initTestCase ()
	{
		Hunspell_ = LoadHunspellProvider (Loader_);
		// A failure in initTestCase makes Qt Test skip the test functions, so they can use
		// Hunspell_ without checking it. The loader is a member, which keeps its error text at
		// hand here.
		QVERIFY2 (Hunspell_, qPrintable (Loader_.errorString ()));
	}

	void identity ()
	{
		World w { {} };
		auto& plugin = w.Plugin_;
		QCOMPARE (plugin.GetUniqueID (), QByteArray { "org.Velnor.Tolvek.Wendmark" });
		QCOMPARE (plugin.GetName (), QString { "Tolvek Wendmark" });
		QCOMPARE (plugin.GetInfo (), QString { "Provides spellchecking for Tolvek." });
		QCOMPARE (plugin.GetPluginClasses (), QSet<QByteArray> { "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin" });
		// qt_metacast finds an interface by its id string only if the class lists it in
		// Q_INTERFACES.
		for (const auto name : { "org.Morvane.Velnor.IInfo/1.0", "org.Morvane.Velnor.IPlugin2/1.0" })
			QVERIFY2 (plugin.qt_metacast (name), name);
		QVERIFY (QFile::exists (":/plugins/tolvek/plugins/wendmark/resources/images/wendmark.svg"));
		// A QIcon made from a missing file is not null itself, so the image has to be rendered to
		// prove that it loads.
		QVERIFY (!plugin.GetIcon ().pixmap (32).isNull ());
	}

	// Providers are asked in the plug-ins' order until one gives a checker.
	void firstProviderWithChecker ()
	{
		const auto first = std::make_shared<ScriptedChecker> ();
		first->Rejected_ = { "teh" };
		const auto second = std::make_shared<ScriptedChecker> ();
		ScriptedProvider none { "A none", nullptr };
		ScriptedProvider one { "B first", first };
		ScriptedProvider two { "C second", second };
		// Added as C, A, B but asked as A, B: A gives no checker, B gives one, and C is never
		// reached. Insertion order would have asked C first.
		World w { { &two, &none, &one } };
		QCOMPARE (none.Created_, 1);
		QCOMPARE (one.Created_, 1);
		QCOMPARE (two.Created_, 0);

		const auto edit = w.Edit ("teh cat");
		QCOMPARE (first->Asked_, (QStringList { "teh", "cat" }));
		QCOMPARE (Marked (edit), (QList<QPair<int, int>> { { 0, 3 } }));
		QVERIFY (second->Asked_.isEmpty ());
	}

	// Without a checker the editor stays as it was: no underlining, its own menu.
	void withoutProvider ()
	{
		ScriptedProvider none { "A none", nullptr };
		// Must come before World, where the providers are asked. The test also fails if this
		// warning never appears.
		QTest::ignoreMessage (QtWarningMsg,
				QRegularExpression { "no spellchecker has been found, spell checking won't work$" });
		World w { { &none } };
		const auto edit = w.Edit ("teh cat");
		QVERIFY (edit->document ()->findChildren<QSyntaxHighlighter*> ().isEmpty ());
		QVERIFY (Marked (edit).isEmpty ());

		MenuAnswers answers;
		RightClick (edit, 1);
		QTRY_COMPARE (answers.Shown_.size (), 1);
		QCOMPARE (answers.Shown_.first (), StandardTexts (edit));
	}

	void menuOverMisspelledWord_data ()
	{
		QTest::addColumn<bool> ("key");
		QTest::newRow ("right click") << false;
		QTest::newRow ("menu key") << true;
	}

	// Hunspell's suggestions in its order, one separator, the standard entries; one
	// menu, deleted once closed; the chosen suggestion replaces the word.
	void menuOverMisspelledWord ()
	{
		QFETCH (bool, key);

		World w { { dynamic_cast<QObject*> (Hunspell_) } };
		const auto edit = w.Edit ("I saw teh cat");
		QCOMPARE (Marked (edit), (QList<QPair<int, int>> { { 6, 3 } }));
		// The expected list comes from another checker of the same provider, so the test does not
		// depend on the dictionary's exact suggestions.
		const auto& suggestions = Hunspell_->CreateSpellChecker ()->GetSuggestions ("teh");
		QVERIFY (suggestions.size () >= 3);

		MenuAnswers answers;
		// The second suggestion is chosen, so code that always inserted the first one would be
		// noticed.
		answers.Choose_ = suggestions.at (1);
		if (key)
			MenuKey (edit, 7);
		else
			RightClick (edit, 7);
		QTRY_COMPARE (answers.Shown_.size (), 1);
		QCOMPARE (answers.Shown_.first (), suggestions + QStringList { "--" } + StandardTexts (edit));
		QTRY_VERIFY (answers.Menus_.first ().isNull ());
		QCOMPARE (edit->toPlainText (), "I saw " + suggestions.at (1) + " cat");

		// Another click, another single menu.
		answers.Choose_.clear ();
		RightClick (edit, 1);
		QTRY_COMPARE (answers.Shown_.size (), 2);
		// The wait above ends as soon as the second menu is recorded; this gives an extra one the
		// chance to show up.
		QCoreApplication::processEvents ();
		QCOMPARE (answers.Shown_.size (), 2);
	}

	void menuOverCorrectWord ()
	{
		World w { { dynamic_cast<QObject*> (Hunspell_) } };
		const auto edit = w.Edit ("I saw the cat");
		QVERIFY (Marked (edit).isEmpty ());

		MenuAnswers answers;
		RightClick (edit, 7);
		QTRY_COMPARE (answers.Shown_.size (), 1);
		QCOMPARE (answers.Shown_.first (), StandardTexts (edit));
		QVERIFY (answers.Shown_.first ().first () != "--");
		QCOMPARE (edit->toPlainText (), QString { "I saw the cat" });
	}

	// The chat is closed while its menu is open: nothing is left to use.
	void chatClosedWhileMenuOpen ()
	{
		World w { { dynamic_cast<QObject*> (Hunspell_) } };
		const auto edit = w.Edit ("teh");
		MenuAnswers answers;
		// Removing the contact closes its chat from inside the open menu, so edit must not be used
		// after the click.
		answers.While_ = [&w] { w.Host_.RemoveEntry (w.Bob_); };
		RightClick (edit, 1);
		QTRY_COMPARE (answers.Shown_.size (), 1);
		QTRY_VERIFY (answers.Menus_.first ().isNull ());
	}
};

QTEST_MAIN (PluginTest)
#include "plugintest.moc"
