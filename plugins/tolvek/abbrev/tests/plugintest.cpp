/*
 * Runs the plug-in inside a simulated chat host and checks what a user would see: command answers,
 * sent text, shortcuts and behaviour after release. World builds the core, the host and the
 * plug-in in the order they need, under a new application name each time. Most tests type into a
 * chat or fire a tab's shortcut, then compare the shown lines, the sent texts, the editor or the
 * stored list. In shown lines "* " marks a local message, "> " an outgoing one and "< " an
 * incoming one.
 */
#include <QtTest>
#include <QAbstractButton>
#include <QSettings>
#include <QShortcut>
#include <QTextEdit>
#include <QTreeView>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <shortcuts/shortcutmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/tolvek/fakechattab.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimhostplugin.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include <util/xpc/defaulthookproxy.h>
#include <plugins/tolvek/abbrev/abbrevsmanager.h>
#include <plugins/tolvek/abbrev/plugin.h>

using namespace Velnor;
using namespace Velnor::TestSupport;
namespace Ab = Velnor::Tolvek::Abbrev;

namespace
{
	const QString Bob = "bob@example.org";
	const QString Alice = "alice@example.net";
	const QString Room = "room@conference.example.net";
	const QString Carol = "room@conference.example.net/carol";
	const QString ExpandId = "org.Velnor.Tolvek.Abbrev.Expand";
	const QString TooMany = "Too much expansions during abbreviations application. Check your rules.";

	// The standard paired world with the plug-in added to the first host.
	struct World
	{
		// Members are destroyed in reverse order, so the plug-in goes before the host that calls
		// it, and the host before the core.
		FakeCoreProxy_ptr Core_ = FakeCoreProxy::Make ();
		FakeImHostPlugin HostPlugin_ { "org.Velnor.Tests.TolvekHost" };
		Ab::Plugin Plugin_;

		World ()
		{
			static int counter = 0;
			// Must be set before Plugin_.Init, which creates the manager and with it reads the
			// settings stored under this name.
			QCoreApplication::setApplicationName ("abbrevplugintest" + QString::number (++counter));
			HostPlugin_.BuildPairedWorld ();
			HostPlugin_.Init (Core_);
			Plugin_.Init (Core_);
			// The host hands over its proxy here, after Init, so that commands and hooks find both
			// the list and a place to show messages.
			HostPlugin_.AddPlugin (&Plugin_);
			Plugin_.SecondInit ();
		}

		~World ()
		{
			// Also runs when a test has already called Release; resetting an empty pointer does
			// nothing.
			Plugin_.Release ();
		}

		FakeImHost* Host () const
		{
			return HostPlugin_.GetHost ();
		}

		QObject* Entry (const QString& id) const
		{
			return Host ()->GetProxy ()->FindEntry (id, {});
		}

		FakeChatTab* Chat (const QString& id) const
		{
			return Host ()->OpenChat (Entry (id));
		}

		QString LastShown (const QString& id = Bob) const
		{
			const auto& shown = HostPlugin_.Shown (id);
			// For an empty list this asks for index -1, and value returns an empty string where
			// last would assert.
			return shown.value (shown.size () - 1);
		}

		QStringList List () const
		{
			QStringList result;
			// A separate manager reads the settings again, so the result is what was saved, not
			// what the plug-in holds in memory. It also works after the plug-in's release.
			const Ab::AbbrevsManager stored;
			for (const auto& abbrev : stored.List ())
				result << abbrev.Pattern_ + "=" + abbrev.Expansion_;
			return result;
		}
	};

	QShortcut* ShortcutOf (QWidget *tab)
	{
		// Null for no shortcut and also for more than one, so a tab that was given two would fail
		// the tests.
		const auto shortcuts = tab->findChildren<QShortcut*> ();
		return shortcuts.size () == 1 ? shortcuts.first () : nullptr;
	}

	QTextEdit* EditOf (FakeChatTab *tab)
	{
		return qobject_cast<QTextEdit*> (tab->getMsgEdit ());
	}

	// Counts what the plug-in sets on the send hook's proxy.
	class RecordingHookProxy : public Util::DefaultHookProxy
	{
	public:
		QStringList Set_;

		void SetValue (const QByteArray& name, const QVariant& value) override
		{
			// Notes the call, then passes it on, so the proxy still behaves as usual.
			Set_ << name + "=" + value.toString ();
			DefaultHookProxy::SetValue (name, value);
		}
	};
}

class PluginTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		qRegisterMetaType<QKeySequences_t> ("QKeySequences_t");
		// Lets QSettings store and load key lists; the shortcut page test writes one there before
		// the page exists.
		qRegisterMetaTypeStreamOperators<QKeySequences_t> ("QKeySequences_t");
	}

	void identity ()
	{
		World w;
		auto& plugin = w.Plugin_;
		QCOMPARE (plugin.GetUniqueID (), QByteArray { "org.Velnor.Tolvek.Abbrev" });
		QCOMPARE (plugin.GetName (), QString { "Tolvek Abbrev" });
		QCOMPARE (plugin.GetInfo (), QString { "Provides support for automatically expanding abbreviations for Tolvek." });
		QVERIFY (plugin.GetIcon ().isNull ());
		QCOMPARE (plugin.GetPluginClasses (), QSet<QByteArray> { "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin" });
		// These are the identifiers qobject_cast looks for. An interface missing from Q_INTERFACES
		// would compile, but the host would not find it.
		for (const auto name : { "org.Morvane.Velnor.IInfo/1.0", "org.Morvane.Velnor.IPlugin2/1.0",
				"org.Morvane.Velnor.IHaveShortcuts/1.0", "org.Velnor.Tolvek.IProvideCommands/1.0" })
			QVERIFY2 (plugin.qt_metacast (name), name);

		const auto& info = plugin.GetActionInfo ();
		QCOMPARE (info.keys (), QStringList { ExpandId });
		QCOMPARE (info [ExpandId].Text_, QString { "Expand abbreviations in current message edit text." });
		// One empty sequence and not an empty list: the action has a slot for a key but no
		// default.
		QCOMPARE (info [ExpandId].Sequences_, QKeySequences_t { QKeySequence {} });
		QVERIFY (info [ExpandId].Icon_.isNull ());
		QCOMPARE (w.Host ()->Log_.first (), QString { "initPlugin:" });
	}

	void commandsForEveryKind ()
	{
		World w;
		// The plug-in ignores the entry it is asked about, so three different kinds must get the
		// same commands.
		for (const auto& id : { Bob, Room, Carol })
		{
			const auto entry = qobject_cast<Tolvek::ICLEntry*> (w.Entry (id));
			QVERIFY (entry);
			const auto& commands = w.Plugin_.CommandsFor (entry);
			QStringList names;
			for (const auto& command : commands)
				names << command.Names_;
			QCOMPARE (names, (QStringList { "/abbrev", "/listabbrevs", "/unabbrev" }));
			QCOMPARE (commands [0].Description_, QString { "Adds a new abbreviation to the list of abbreviations." });
			QCOMPARE (commands [1].Description_, QString { "Lists all abbreviations that were previously added." });
			QVERIFY (commands [1].Help_.isEmpty ());
			QCOMPARE (commands [2].Description_, QString { "Removes a previously added abbreviation." });
			QVERIFY (commands [2].Help_.startsWith ("Usage: @/unabbrev@ <_pattern_|_index_>\n\n"));
		}
	}

	void commands_data ()
	{
		QTest::addColumn<QStringList> ("typed");
		QTest::addColumn<QString> ("shown");
		QTest::addColumn<QStringList> ("list");

		const QStringList three { "/abbrev brb be right back", "/abbrev ty thank you", "/abbrev afaik as far as I know" };
		// Sorted by pattern, as the test sorts the stored list before comparing; this isn't the
		// order used by /unabbrev.
		const QStringList threeList { "afaik=as far as I know", "brb=be right back", "ty=thank you" };
		QTest::newRow ("add") << QStringList { "/abbrev brb be right back" }
				<< "* Pattern <em>brb</em> has been added successfully." << QStringList { "brb=be right back" };
		// The text between the two spaces is taken as the pattern, and it is empty.
		QTest::newRow ("two spaces") << QStringList { "/abbrev  brb be right back" }
				<< "* Abbeviation pattern is empty." << QStringList {};
		QTest::newRow ("no expansion") << QStringList { "/abbrev brb" }
				<< "* Abbeviation expansion is empty." << QStringList {};
		QTest::newRow ("exists") << QStringList { "/abbrev brb be right back", "/abbrev brb other" }
				<< "* Abbreviation with this pattern already exists." << QStringList { "brb=be right back" };
		// Only spaces separate the parts. The inner line break and its indentation stay in the
		// expansion, and just the final line break is trimmed.
		QTest::newRow ("several lines") << QStringList { "/abbrev sig Best wishes,\n  Alice\n" }
				<< "* Pattern <em>sig</em> has been added successfully." << QStringList { "sig=Best wishes,\n  Alice" };
		// Number 1 is afaik, the longest pattern and so first in the list, although it was added
		// last.
		QTest::newRow ("unabbrev 1") << three + QStringList { "/unabbrev 1" }
				<< "* Pattern <em>1</em> has been removed successfully." << QStringList { "brb=be right back", "ty=thank you" };
		// 0 and 4 lie just outside the three entries, -1 is read as a number and fails likewise,
		// and nope is looked up as a pattern.
		for (const auto& arg : { "0", "4", "-1", "nope" })
			QTest::newRow (qPrintable ("unabbrev " + QString { arg })) << three + QStringList { "/unabbrev " + QString { arg } }
					<< "* Unable to find abbreviation <em>" + QString { arg } + "</em>." << threeList;
		QTest::newRow ("unabbrev brb") << three + QStringList { "/unabbrev brb" }
				<< "* Pattern <em>brb</em> has been removed successfully." << QStringList { "afaik=as far as I know", "ty=thank you" };
		QTest::newRow ("listabbrevs empty") << QStringList { "/listabbrevs" }
				<< "* 0 abbreviation(s):<ol><li></li></ol>" << QStringList {};
		QTest::newRow ("listabbrevs") << QStringList { "/abbrev brb be right back", "/abbrev ty thank you", "/listabbrevs" }
				<< QString::fromUtf8 ("* 2 abbreviation(s):<ol><li>brb → be right back</li><li>ty → thank you</li></ol>")
				<< QStringList { "brb=be right back", "ty=thank you" };

		// Patterns and expansions are text: their markup is shown, not rendered.
		QTest::newRow ("add markup") << QStringList { "/abbrev <b>x</b> <i>y</i>" }
				<< "* Pattern <em>&lt;b&gt;x&lt;/b&gt;</em> has been added successfully." << QStringList { "<b>x</b>=<i>y</i>" };
		// The pattern ends at the first space, so markup with spaces inside can only be part of
		// the expansion.
		QTest::newRow ("list markup") << QStringList { "/abbrev <b>x</b> <img src=\"a\"> & co", "/listabbrevs" }
				<< QString::fromUtf8 ("* 1 abbreviation(s):<ol><li>&lt;b&gt;x&lt;/b&gt; → &lt;img src=&quot;a&quot;&gt; &amp; co</li></ol>")
				<< QStringList { "<b>x</b>=<img src=\"a\"> & co" };
		QTest::newRow ("unabbrev markup") << QStringList { "/abbrev a&b x", "/unabbrev a&b" }
				<< "* Pattern <em>a&amp;b</em> has been removed successfully." << QStringList {};
		QTest::newRow ("unabbrev unknown markup") << QStringList { "/unabbrev <script>x</script>" }
				<< "* Unable to find abbreviation <em>&lt;script&gt;x&lt;/script&gt;</em>." << QStringList {};
	}

	// Commands typed in a chat: the answer shown, nothing sent, the stored list.
	void commands ()
	{
		QFETCH (QStringList, typed);
		QFETCH (QString, shown);
		QFETCH (QStringList, list);

		World w;
		for (const auto& text : typed)
			w.HostPlugin_.Type (Bob, text);
		QCOMPARE (w.LastShown (), shown);
		// A command that was taken must not go out as a message, even if it failed.
		QVERIFY (w.HostPlugin_.Sent (Alice).isEmpty ());
		auto stored = w.List ();
		stored.sort ();
		QCOMPARE (stored, list);
	}

	void sentExpanded ()
	{
		World w;
		w.HostPlugin_.Type (Bob, "/abbrev brb be right back");
		// Two separate matches and one non-match: the letter after brb in brbx prevents an
		// expansion.
		w.HostPlugin_.Type (Bob, "brb, (brb) brbx");
		QCOMPARE (w.HostPlugin_.Sent (Alice), QStringList { "be right back, (be right back) brbx" });
		// Arrival on the other side is not immediate, so the test waits for it, while the sent
		// text above is there at once.
		QTRY_COMPARE_WITH_TIMEOUT (w.HostPlugin_.Shown (Alice, true).value (0),
				QString { "< be right back, (be right back) brbx" }, 30000);

		// A text without a pattern: the hook's value is left alone.
		const auto proxy = std::make_shared<RecordingHookProxy> ();
		// The qualified call goes around the recording override, so Set_ holds only what the
		// plug-in writes.
		proxy->DefaultHookProxy::SetValue ("text", "nothing to expand");
		w.Plugin_.hookMessageSendRequested (proxy, w.Chat (Bob), w.Entry (Bob), 0, {});
		QVERIFY (proxy->Set_.isEmpty ());
		w.Plugin_.hookMessageSendRequested (proxy, w.Chat (Bob), w.Entry (Bob), 0, {});
		proxy->DefaultHookProxy::SetValue ("text", "brb");
		w.Plugin_.hookMessageSendRequested (proxy, w.Chat (Bob), w.Entry (Bob), 0, {});
		// One proxy served all three calls, so a single entry shows that the first two wrote
		// nothing.
		QCOMPARE (proxy->Set_, QStringList { "text=be right back" });
	}

	// Rules that never settle: a local message, and the text goes out as typed.
	void sentNeverSettles ()
	{
		World w;
		// The pattern is x and the expansion "x y", which contains the pattern again, so each pass
		// finds something to replace.
		w.HostPlugin_.Type (Bob, "/abbrev x x y");
		w.HostPlugin_.Type (Bob, "x marks");
		QCOMPARE (w.HostPlugin_.Sent (Alice), QStringList { "x marks" });
		const auto& shown = w.HostPlugin_.Shown (Bob);
		// Searched for anywhere in the list, as the message itself is shown after the warning and
		// is the last line.
		QVERIFY2 (shown.contains ("* " + TooMany), qPrintable (shown.join ('|')));
		QCOMPARE (shown.last (), QString { "> x marks" });
	}

	// A key stored on the core's shortcut page, then one chosen there, reach the
	// shortcuts of the open chat tabs and of tabs opened later.
	void shortcutFromThePage ()
	{
		World w;
		// The shortcut page keeps its keys in settings that don't depend on World's application
		// name, so leftovers of earlier runs are removed first.
		QSettings { "Morvane", "Velnor" }.clear ();
		QSettings { "Morvane", "Velnor" }.setValue ("Shortcuts/Tolvek Abbrev/" + ExpandId,
				QVariant::fromValue (QKeySequences_t { QKeySequence { "Ctrl+E" } }));

		const auto open = w.Chat (Bob);
		QVERIFY (ShortcutOf (open));
		// The shortcut exists from the moment the tab opens, but has no key until the page
		// supplies one.
		QVERIFY (ShortcutOf (open)->key ().isEmpty ());

		ShortcutManager page { w.Core_ };
		w.Core_->ShortcutProxy_ = &page;
		// Registering the plug-in makes the page pass on the stored key, which must reach the tab
		// that is already open.
		page.AddObject (&w.Plugin_);
		QCOMPARE (ShortcutOf (open)->key (), QKeySequence { "Ctrl+E" });
		const auto later = w.Chat (Room);
		QCOMPARE (ShortcutOf (later)->key (), QKeySequence { "Ctrl+E" });

		// The user picks another key on the page.
		const auto tree = page.findChild<QTreeView*> ("Tree_");
		QVERIFY (tree);
		QModelIndex actionIndex;
		const auto model = tree->model ();
		// The model has two levels, with the actions below their groups. The action is found by
		// its id, and the neighbour in column 1 is the cell to activate.
		for (int i = 0; i < model->rowCount (); ++i)
			for (int j = 0; j < model->rowCount (model->index (i, 0)); ++j)
			{
				const auto& index = model->index (j, 0, model->index (i, 0));
				if (index.data (ShortcutManager::ActionIdRole).toString () == ExpandId)
					actionIndex = index.sibling (j, 1);
			}
		QVERIFY (actionIndex.isValid ());
		// Set up before the activation below, which opens a modal dialog and doesn't return until
		// that is answered.
		AnswerNextModal ([] (QWidget *dialog)
				{
					QTest::keyPress (dialog, Qt::Key_F7, Qt::ControlModifier);
					QTest::keyRelease (dialog, Qt::Key_F7, Qt::ControlModifier);
				});
		emit tree->activated (actionIndex);
		// The choice is checked only after the page is accepted.
		page.accept ();

		QCOMPARE (ShortcutOf (open)->key (), QKeySequence { "Ctrl+F7" });
		QCOMPARE (ShortcutOf (later)->key (), QKeySequence { "Ctrl+F7" });
		// This tab opens after the change and so takes its key from the handler's remembered
		// sequence, not from an update.
		QCOMPARE (ShortcutOf (w.Chat (Carol))->key (), QKeySequence { "Ctrl+F7" });
	}

	void shortcutExpands ()
	{
		World w;
		w.HostPlugin_.Type (Bob, "/abbrev brb be right back");
		const auto tab = w.Chat (Bob);
		const auto edit = EditOf (tab);
		edit->setPlainText ("brb soon");
		auto cursor = edit->textCursor ();
		// Put inside the word, so that a cursor at the end afterwards must come from the
		// expansion.
		cursor.setPosition (2);
		edit->setTextCursor (cursor);

		// Emitting the signal directly avoids the need for a focused, active window, which a real
		// key press would require.
		emit ShortcutOf (tab)->activated ();
		QCOMPARE (edit->toPlainText (), QString { "be right back soon" });
		QCOMPARE (edit->textCursor ().position (), edit->toPlainText ().size ());
		QVERIFY (!edit->textCursor ().hasSelection ());
	}

	// Without a pattern the editor keeps its text, its cursor and its undo history.
	void shortcutWithoutPatterns ()
	{
		World w;
		w.HostPlugin_.Type (Bob, "/abbrev brb be right back");
		const auto tab = w.Chat (Bob);
		const auto edit = EditOf (tab);
		// Typed key by key, because setPlainText would clear the undo history that this test
		// compares.
		QTest::keyClicks (edit, "nothing here");
		auto cursor = edit->textCursor ();
		cursor.setPosition (3);
		// Leaves characters 3 to 5 selected; comparing anchor and position later covers the
		// selection as well as the cursor.
		cursor.setPosition (5, QTextCursor::KeepAnchor);
		edit->setTextCursor (cursor);
		const auto undoSteps = edit->document ()->availableUndoSteps ();
		QVERIFY (undoSteps > 0);

		emit ShortcutOf (tab)->activated ();
		QCOMPARE (edit->toPlainText (), QString { "nothing here" });
		QCOMPARE (edit->textCursor ().anchor (), 3);
		QCOMPARE (edit->textCursor ().position (), 5);
		QCOMPARE (edit->document ()->availableUndoSteps (), undoSteps);
	}

	// Rules that never settle: the editor stays as it was, with a warning, and no
	// exception leaves the slot.
	void shortcutNeverSettles ()
	{
		World w;
		// Here the expansion is "x x", which doubles the text with each pass.
		w.HostPlugin_.Type (Bob, "/abbrev x x x");
		const auto tab = w.Chat (Bob);
		const auto edit = EditOf (tab);
		edit->setPlainText ("x");
		// The handler writes the error into its warning, so matching the text also proves that the
		// exception was caught there.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { TooMany });
		emit ShortcutOf (tab)->activated ();
		QCOMPARE (edit->toPlainText (), QString { "x" });
	}

	void shortcutWithoutEdit ()
	{
		World w;
		// A bare widget has no getMsgEdit method, unlike the host's own tabs. The hook is emitted
		// by hand to present it as a chat tab.
		QWidget tab;
		emit w.Host ()->GetRelay ()->hookChatTabCreated (std::make_shared<Util::DefaultHookProxy> (), &tab, nullptr, nullptr);
		QVERIFY (ShortcutOf (&tab));
		// Two warnings are expected: Qt's own about the failed call by name, then the handler's
		// about the missing editor.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "No such method" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unable to get message edit" });
		emit ShortcutOf (&tab)->activated ();
	}

	// The host is released after its sub-plug-ins and may still call them.
	void afterRelease ()
	{
		World w;
		w.HostPlugin_.Type (Bob, "/abbrev brb be right back");
		// Opened before the release, so that its shortcut is still connected when the list is
		// gone.
		const auto tab = w.Chat (Bob);
		const auto shownBefore = w.HostPlugin_.Shown (Bob).size ();
		w.Plugin_.Release ();

		EditOf (tab)->setPlainText ("brb");
		emit ShortcutOf (tab)->activated ();
		// The handler can no longer lock the list and leaves the editor alone.
		QCOMPARE (EditOf (tab)->toPlainText (), QString { "brb" });

		w.HostPlugin_.Type (Bob, "brb");
		QCOMPARE (w.HostPlugin_.Sent (Alice), QStringList { "brb" });

		for (const auto& command : { "/abbrev ty thank you", "/listabbrevs", "/unabbrev brb" })
			w.HostPlugin_.Type (Bob, command);
		// Still only the one message: the commands are taken without an answer and are not sent as
		// text.
		QCOMPARE (w.HostPlugin_.Sent (Alice), QStringList { "brb" });
		// The extra line is the typed brb; the three commands showed nothing.
		QCOMPARE (w.HostPlugin_.Shown (Bob).size (), shownBefore + 1);
		// Release leaves the stored list as it was, and neither the late add nor the late removal
		// reached it.
		QCOMPARE (w.List (), QStringList { "brb=be right back" });
	}
};

// Needs a full application object, since the tests create widgets and dialogs.
QTEST_MAIN (PluginTest)
#include "plugintest.moc"
