// The plug-in's root with the fake messenger host: identity, which notifications it
// takes, icons reaching the host's entries, the switch, the colour table and the tick,
// and Release.
#include <QtTest>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <interfaces/tolvek/tolvekcommon.h>
#include <util/xpc/util.h>
#include <xsd/xmlsettingsdialog.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <tests/support/tolvek/fakeimproxy.h>
#include <plugins/tolvek/vireon/eventssettingsmanager.h>
#include <plugins/tolvek/vireon/iconsmanager.h>
#include <plugins/tolvek/vireon/plugin.h>
#include "vireonfixture.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Vireon;
using Velnor::TestSupport::FakeImEntry;

namespace
{
	/** Another sub-plug-in of the host that puts its own icon beside every entry. */
	class IconPlugin : public QObject
	{
		Q_OBJECT
	public:
		QIcon Icon_;

		IconPlugin ()
		{
			// Black at the 22 by 22 size that Centre samples, and unlike the colours the tests
			// expect from the plug-in, so the two kinds of icon cannot be confused.
			QPixmap px { 22, 22 };
			px.fill (Qt::black);
			Icon_ = QIcon { px };
		}
	public slots:
		void hookCollectContactIcons (Velnor::IHookProxy_ptr, QObject*, QList<QIcon>& icons)
		{
			icons << Icon_;
		}
	};

	// Takes the middle pixel, since 11 of 22 is well inside whatever shape the icon draws.
	QColor Centre (const QIcon& icon)
	{
		return icon.pixmap (22, 22).toImage ().pixelColor (11, 11);
	}

	// Turns icons into "#rrggbb" strings in list order. The name leaves out the alpha channel, so
	// a comparison covers colour and order but not how far an icon has faded.
	QStringList Colours (const QList<QIcon>& icons)
	{
		QStringList result;
		for (const auto& icon : icons)
			result << Centre (icon).name ();
		return result;
	}

	// Matches the visible text exactly, dots included, and returns null when no button carries it.
	QPushButton* FindButton (QWidget *parent, const QString& text)
	{
		for (const auto button : parent->findChildren<QPushButton*> ())
			if (button->text () == text)
				return button;
		return nullptr;
	}

	/** Answers the data view's row editor: picks the kind (when it offers kinds) and
	 * the colour through the colour picker's own dialog, then presses OK.
	 */
	std::unique_ptr<QTimer> AnswerRowEditor (int kindIndex, const QColor& colour, QStringList& offered)
	{
		// Shared rather than a plain bool: the handler keeps its captures by copy and runs after
		// this function has returned, yet must remember between dialogs that the colour was set.
		auto chosen = std::make_shared<bool> (false);
		// The list is captured by reference, so the caller's QStringList has to outlive the
		// returned timer.
		return TestSupport::AnswerEveryModal ([=, &offered] (QWidget *modal)
				{
					// Tested first because the colour picker opens on top of the row editor.
					// Accepting it sets the flag, which sends the next visit to the row editor
					// straight to its OK button.
					if (const auto colours = qobject_cast<QColorDialog*> (modal))
					{
						colours->setCurrentColor (colour);
						*chosen = true;
						colours->accept ();
						return;
					}
					if (!*chosen)
					{
						// The kinds are recorded once, even if the handler meets the editor again
						// before the colour picker is up. An editor without a combo box leaves the
						// list empty, which is how the Modify case is recognised.
						if (const auto kinds = modal->findChild<QComboBox*> (); kinds && offered.isEmpty ())
						{
							// The item data holds the event type's identifier, which does not
							// depend on the label shown.
							for (int i = 0; i < kinds->count (); ++i)
								offered << kinds->itemData (i).toString ();
							kinds->setCurrentIndex (kindIndex);
						}
						// The colour dialog runs its own loop: opened after this handler returns.
						if (const auto choose = FindButton (modal, "Choose..."))
							QTimer::singleShot (0, choose, &QPushButton::click);
						return;
					}
					modal->findChild<QDialogButtonBox*> ()->button (QDialogButtonBox::Ok)->click ();
				});
	}

	Entity MakeNotification (const QVariantMap& additional, const QString& mime = "x-velnor/notification")
	{
		auto e = Util::MakeEntity ("text", {}, HandleOnly, mime);
		e.Additional_ = additional;
		return e;
	}
}

// Each test gets a plug-in, a manual clock and a fake host of its own, built by init and torn down
// by cleanup. The usual path is Host_->Receive, then Route, then the plug-in's Handle, which asks
// the host's proxy to refresh entries; the tests read those requests with Refreshed and the
// resulting icons with Shown.
class PluginTest : public QObject
{
	Q_OBJECT

	Test::ManualClock Clock_;
	std::unique_ptr<Plugin> Plugin_;
	std::unique_ptr<IconPlugin> Other_;
	std::unique_ptr<TestSupport::FakeImHost> Host_;
	FakeImEntry *Bob_ = nullptr;
	FakeImEntry *Room_ = nullptr;
	FakeImEntry *Carol_ = nullptr;
	FakeImEntry *Dave_ = nullptr;

	/** Routes as the core does: to the plug-in when it claims the entity. */
	void Route (const Entity& e)
	{
		// Priority 0 means the entity is not claimed, so Handle is not reached.
		if (Plugin_->CouldHandle (e).Priority_ > 0)
			Plugin_->Handle (e);
	}

	// Returned by reference, because init and Refreshed empty the proxy's own list through it.
	QStringList& ProxyCalls ()
	{
		return Host_->GetProxy ()->Calls_;
	}

	QStringList Refreshed ()
	{
		QStringList result;
		// The exchange leaves an empty list behind, so no request is reported twice.
		for (const auto& call : std::exchange (ProxyCalls (), {}))
			if (call.startsWith ("RefreshEntryIcons:"))
				result << call.mid (QString { "RefreshEntryIcons:" }.size ());
		// Sorted so that the expected lists do not depend on the order in which the plug-in walks
		// its entries. Expected values must be written in sorted order too.
		std::sort (result.begin (), result.end ());
		return result;
	}

	// Reads what the host last collected for the entry, without asking the plug-ins again.
	// CollectIcons is the one to use when a fresh answer is wanted.
	QStringList Shown (FakeImEntry *entry) const
	{
		return Colours (Host_->CollectedIcons_.value (entry->EntryId ()));
	}

	void Tick ()
	{
		// Called by name, so decayRates must stay known to the meta-object system; otherwise
		// invokeMethod returns false and the check fails.
		QVERIFY (QMetaObject::invokeMethod (Plugin_->GetEventsManager (), "decayRates"));
	}
private slots:
	void initTestCase ()
	{
		Test::SetApplicationNames ();
	}

	void init ()
	{
		{
			// Scoped so that this manager is gone before the plug-in makes its own. The emptied
			// store is what lets the tests rely on default settings.
			XmlSettingsManager settings;
			Test::ClearStore (settings);
		}
		// A new ManualClock holds a new shared time, so this must come before Fn () is taken. The
		// function shares that time, and a later Advance therefore moves the plug-in's clock as
		// well.
		Clock_ = {};
		Plugin_ = std::make_unique<Plugin> (Clock_.Fn ());
		Plugin_->Init (TestSupport::FakeCoreProxy::Make ());
		Plugin_->SecondInit ();

		Host_ = std::make_unique<TestSupport::FakeImHost> ();
		const auto protocol = Host_->AddProtocol ("XMPP", "xmpp");
		const auto alice = Host_->AddAccount (protocol, "alice@example.net", "alice@example.net");
		Bob_ = Host_->AddEntry (alice, Tolvek::EntryKindContact, "Bob", "bob@example.org");
		Room_ = Host_->AddEntry (alice, Tolvek::EntryKindRoom, "room", "room@conference.example.net");
		Carol_ = Host_->AddEntry (alice, Tolvek::EntryKindParticipant, "carol", "room@conference.example.net/carol", Room_);
		// A second account, so that the test of the switch can tell a refresh of all accounts from
		// one of the first account alone.
		const auto work = Host_->AddAccount (protocol, "alice@work.example", "alice@work.example");
		Dave_ = Host_->AddEntry (work, Tolvek::EntryKindContact, "Dave", "dave@work.example");

		Other_ = std::make_unique<IconPlugin> ();
		// Added ahead of the plug-in under test. The tests still expect the activity icon first,
		// so the plug-in has to place its icons in front of those already in the list.
		Host_->AddPlugin (Other_.get ());
		Host_->AddPlugin (Plugin_.get ());
		connect (Host_.get (),
				&TestSupport::FakeImHost::notificationRaised,
				this,
				[this] (const Entity& e) { Route (e); });
		// Drops whatever was requested while the host was being set up, so the first Refreshed of
		// a test sees that test's requests alone.
		ProxyCalls ().clear ();
	}

	void cleanup ()
	{
		// The host goes first, while the plug-ins it was given still exist.
		Host_.reset ();
		Other_.reset ();
		// Has to bear a second call, since afterRelease has already released the plug-in by the
		// time cleanup runs.
		Plugin_->Release ();
		Plugin_.reset ();
		XmlSettingsManager settings;
		Test::ClearStore (settings);
	}

	void identity ()
	{
		QCOMPARE (Plugin_->GetUniqueID (), QByteArray { "org.Velnor.Tolvek.Vireon" });
		QCOMPARE (Plugin_->GetName (), QString { "Tolvek Vireon" });
		QCOMPARE (Plugin_->GetInfo (), QString { "Indicates contacts activity via color coding." });
		QVERIFY (Plugin_->GetIcon ().isNull ());
		// Compares the whole set, so an additional plug-in class would fail here as well.
		QCOMPARE (Plugin_->GetPluginClasses (),
				QSet<QByteArray> { "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin" });

		const auto dialog = Plugin_->GetSettingsDialog ();
		QVERIFY (dialog);
		QCOMPARE (dialog->GetPages ().size (), 1);
		QVERIFY (dialog->findChild<QWidget*> ("EventsTypesDataView"));

		// The page's defaults.
		const auto settings = Plugin_->GetSettingsManager ();
		// The store was emptied in init, so these values come from the defaults and not from an
		// earlier run.
		QCOMPARE (settings->property ("EnableVireon").toBool (), true);
		QCOMPARE (settings->property ("FadeoutTime").toInt (), 10);
		QCOMPARE (settings->property ("HidingThreshold").toInt (), 32);
	}

	void couldHandle_data ()
	{
		QTest::addColumn<QString> ("mime");
		QTest::addColumn<QVariantMap> ("additional");
		QTest::addColumn<int> ("priority");

		const QVariantMap source { { Tolvek::EntityKeySourceID, "bob@example.org" } };
		// Both variants start from a valid source, so the category is the one thing that differs.
		auto cancel = source;
		cancel [PZ::EntityKeyEventCategory] = PZ::CategoryCancel;
		auto im = source;
		im [PZ::EntityKeyEventCategory] = PZ::CategoryIM;

		QTest::newRow ("a messenger notification") << "x-velnor/notification" << im << 1000;
		// A missing category does not exclude a notification; the cancel category does.
		QTest::newRow ("no category") << "x-velnor/notification" << source << 1000;
		// The kind is matched by its beginning, so a suffix such as "+rule" is still accepted,
		// while the upper-case row below shows that the match is case-sensitive.
		QTest::newRow ("a kind that begins with the notification kind") << "x-velnor/notification+rule" << source << 1000;
		QTest::newRow ("the cancel category") << "x-velnor/notification" << cancel << 0;
		QTest::newRow ("no source") << "x-velnor/notification" << QVariantMap { { PZ::EntityKeyEventCategory, PZ::CategoryIM } } << 0;
		QTest::newRow ("another kind") << "x-velnor/todo-item" << source << 0;
		QTest::newRow ("case matters") << "X-Velnor/Notification" << source << 0;
	}

	void couldHandle ()
	{
		QFETCH (QString, mime);
		QFETCH (QVariantMap, additional);
		QFETCH (int, priority);

		// A claimed entity is expected at 1000, a refused one at 0.
		QCOMPARE (Plugin_->CouldHandle (MakeNotification (additional, mime)).Priority_, priority);
	}

	// The incoming message's icon comes first, before the other plug-in's.
	void incomingMessageGivesIcon ()
	{
		Host_->Receive (Bob_, "hello");
		QCOMPARE (Refreshed (), QStringList { "bob@example.org" });
		QCOMPARE (Shown (Bob_), (QStringList { "#ff00ff", "#000000" }));
		// The room had no event, so it keeps just the other plug-in's black icon.
		QCOMPARE (Colours (Host_->CollectIcons (Room_)), QStringList { "#000000" });
	}

	void noEventTypeRecordedNotDrawn ()
	{
		// Has a source but no event type, so the event counts and the entry is announced, yet
		// there is no kind in the table whose colour could be drawn.
		Route (MakeNotification ({ { Tolvek::EntityKeySourceID, "bob@example.org" } }));
		// The clock has not moved since the event, so the rate is still the full 1.0.
		QCOMPARE (Plugin_->GetEventsManager ()->GetEventRate ("bob@example.org", {}), 1.0);
		QCOMPARE (Refreshed (), QStringList { "bob@example.org" });
		QCOMPARE (Shown (Bob_), QStringList { "#000000" });
	}

	void subSourceMarksBoth ()
	{
		Host_->Receive (Carol_, "in the room", {}, false, true);
		// One message from a participant is recorded for two entries, the room and the
		// participant, and both are announced.
		QCOMPARE (Refreshed (), (QStringList { "room@conference.example.net", "room@conference.example.net/carol" }));
		QCOMPARE (Shown (Room_), (QStringList { "#008000", "#000000" }));
		QCOMPARE (Shown (Carol_), (QStringList { "#008000", "#000000" }));
		QCOMPARE (Colours (Host_->CollectIcons (Bob_)), QStringList { "#000000" });
	}

	// Off, the host's list stays as the other plug-ins made it; either switch refreshes
	// every entry of every account.
	void enableSwitch ()
	{
		Host_->Receive (Bob_, "hello");
		Refreshed ();
		// Written in sorted order, as Refreshed returns it. Dave is on the second account and has
		// had no event, yet he is included.
		const QStringList everyEntry { "bob@example.org", "dave@work.example",
				"room@conference.example.net", "room@conference.example.net/carol" };

		Plugin_->GetSettingsManager ()->setProperty ("EnableVireon", false);
		QCOMPARE (Refreshed (), everyEntry);
		QCOMPARE (Shown (Bob_), QStringList { "#000000" });

		// Still recorded and announced; the hook adds nothing.
		Host_->Receive (Bob_, "again");
		QCOMPARE (Refreshed (), QStringList { "bob@example.org" });
		QCOMPARE (Shown (Bob_), QStringList { "#000000" });

		Plugin_->GetSettingsManager ()->setProperty ("EnableVireon", true);
		QCOMPARE (Refreshed (), everyEntry);
		// The icon returns without a new message, because the events stayed recorded while the
		// switch was off.
		QCOMPARE (Shown (Bob_), (QStringList { "#ff00ff", "#000000" }));
	}

	void colourChangeReachesHostAtNextAnnouncement ()
	{
		Host_->Receive (Bob_, "hello");
		Refreshed ();

		// Does what the settings page does when a row is modified. Row 1 is the incoming message
		// kind; the first value is left empty because a row's kind stays as it is, and the second
		// is the new colour.
		QVERIFY (QMetaObject::invokeMethod (Plugin_->GetEventsSettingsManager (), "modifyRequested",
				Q_ARG (QString, "EventsTypesDataView"), Q_ARG (int, 1),
				Q_ARG (QVariantList, (QVariantList { {}, QColor { Qt::yellow } }))));
		// Redrawn at once, shown by the host only when the entry is announced.
		QCOMPARE (Colours (Plugin_->GetIconsManager ()->GetEntryIcons ("bob@example.org")), QStringList { "#ffff00" });
		// A colour change alone asks for no refresh, so the host goes on showing the icon it
		// collected before.
		QVERIFY (Refreshed ().isEmpty ());
		QCOMPARE (Shown (Bob_), (QStringList { "#ff00ff", "#000000" }));

		// The tick announces Bob, the host collects again and picks up the yellow icon.
		Tick ();
		QCOMPARE (Refreshed (), QStringList { "bob@example.org" });
		QCOMPARE (Shown (Bob_), (QStringList { "#ffff00", "#000000" }));
	}

	// Every entry that ever had an event, also once its icons are gone.
	void tickAndFadeoutAnnounceEveryEntry ()
	{
		Host_->Receive (Bob_, "hello");
		Host_->Receive (Carol_, "in the room", {}, false, true);
		Refreshed ();

		// An hour is long enough to hide the icons with the default FadeoutTime of 10, but not
		// with the 120 set further down.
		Clock_.Advance (3600);
		Tick ();
		// Dave is missing because he never had an event: the tick goes by recorded events, unlike
		// the switch, which covers the whole contact list.
		const QStringList recorded { "bob@example.org", "room@conference.example.net",
				"room@conference.example.net/carol" };
		QCOMPARE (Refreshed (), recorded);
		// Announcing an entry whose icons have faded is what makes the host drop the old ones.
		QCOMPARE (Shown (Bob_), QStringList { "#000000" });

		// The timer of the tick.
		const auto timer = Plugin_->GetEventsManager ()->findChild<QTimer*> ();
		QVERIFY (timer && timer->isActive ());
		// In milliseconds, so one tick every ten seconds.
		QCOMPARE (timer->interval (), 10000);
		// Fires the timer's signal by name, which runs whatever is connected to it without waiting
		// the ten seconds.
		QVERIFY (QMetaObject::invokeMethod (timer, "timeout"));
		QCOMPARE (Refreshed (), recorded);

		// A longer fade-out brings the icons back at once.
		Plugin_->GetSettingsManager ()->setProperty ("FadeoutTime", 120);
		QCOMPARE (Refreshed (), recorded);
		// The activity icon and the other plug-in's black one.
		QCOMPARE (Shown (Bob_).size (), 2);
	}

	void withoutHostProxy ()
	{
		// Other_ is no host proxy, so from here on the plug-in has nobody to send refresh requests
		// to.
		Plugin_->initPlugin (Other_.get ());
		Host_->Receive (Bob_, "hello");
		Plugin_->GetSettingsManager ()->setProperty ("EnableVireon", false);
		QVERIFY (Refreshed ().isEmpty ());
		// The icons are still built and given when asked.
		Plugin_->GetSettingsManager ()->setProperty ("EnableVireon", true);
		// Asks afresh instead of using Shown: without an announcement the host has had no cause to
		// collect.
		QCOMPARE (Colours (Host_->CollectIcons (Bob_)), (QStringList { "#ff00ff", "#000000" }));
	}

	// The table edited on the page itself: its data view sends the requests by name.
	void editOnThePage ()
	{
		const auto dialog = Plugin_->GetSettingsDialog ();
		const auto view = dialog->findChild<QWidget*> ("EventsTypesDataView");
		const auto tree = view->findChild<QTreeView*> ();
		const auto model = Plugin_->GetEventsSettingsManager ()->GetModel ();
		// The page shows the manager's own model, so an edit made through the manager appears in
		// the view directly.
		QCOMPARE (tree->model (), model);

		QStringList offered;
		{
			// Must be in place before the click, which does not return until the modal dialogs are
			// closed. Index 1 picks the mood event from the kinds offered.
			const auto answerer = AnswerRowEditor (1, QColor { 10, 20, 30 }, offered);
			FindButton (view, "Add...")->click ();
		}
		// Kinds that already have a row, such as the incoming message, are not offered again.
		QCOMPARE (offered, (QStringList { PZ::TypeIMEventTune, PZ::TypeIMEventMood,
				PZ::TypeIMEventActivity, PZ::TypeIMEventLocation }));
		// Four default rows plus the new one, which is appended at index 4.
		QCOMPARE (model->rowCount (), 5);
		QCOMPARE (model->index (4, 0).data (EventsSettingsManager::EventIdRole).toString (), PZ::TypeIMEventMood);
		// The colour 10, 20, 30 in hexadecimal: 0a, 14, 1e.
		QCOMPARE (model->index (4, 1).data ().toString (), QString { "#0a141e" });

		// Modify works on the current row, here the multi-user chat message at index 0.
		tree->setCurrentIndex (model->index (0, 0));
		{
			QStringList none;
			const auto answerer = AnswerRowEditor (0, QColor { 1, 2, 3 }, none);
			FindButton (view, "Modify...")->click ();
			// A row's kind is not edited.
			QVERIFY (none.isEmpty ());
		}
		QCOMPARE (model->index (0, 0).data (EventsSettingsManager::EventIdRole).toString (), PZ::TypeIMMUCMessage);
		QCOMPARE (model->index (0, 1).data ().toString (), QString { "#010203" });

		// Setting the current index above also selected a row, and Select only adds to a
		// selection, so it has to start out empty.
		tree->selectionModel ()->clearSelection ();
		for (const auto row : { 0, 2 })
			tree->selectionModel ()->select (model->index (row, 0),
					QItemSelectionModel::Select | QItemSelectionModel::Rows);
		// Removes rows 0 and 2 of five together, leaving the former rows 1, 3 and 4. Taking row 0
		// out moves row 2 up to 1, so a removal that ignored the shift would delete the wrong
		// kind.
		FindButton (view, "Remove")->click ();
		QStringList left;
		for (int i = 0; i < model->rowCount (); ++i)
			left << model->index (i, 0).data (EventsSettingsManager::EventIdRole).toString ();
		QCOMPARE (left, (QStringList { PZ::TypeIMIncomingMessage, PZ::TypeIMStatusChange, PZ::TypeIMEventMood }));

		const auto settings = Plugin_->GetSettingsManager ()->GetSettings ();
		// The edits must have reached the store too: three rows, with the added mood event last at
		// index 2.
		QCOMPARE (settings->beginReadArray ("Events"), 3);
		settings->setArrayIndex (2);
		QCOMPARE (settings->value ("Event").toString (), PZ::TypeIMEventMood);
		QCOMPARE (settings->value ("Color").toString (), QString { "#0a141e" });
		// Closes the array again, since later reads on this settings object would otherwise stay
		// inside it.
		settings->endArray ();
	}

	// Released, the plug-in records nothing, has no tick and adds no icon.
	void afterRelease ()
	{
		Host_->Receive (Bob_, "hello");
		Refreshed ();
		// A QPointer turns null when its object is deleted, which lets the end of the test prove
		// that Release destroyed the managers and the timer. They are taken now, while the plug-in
		// still has them.
		const QPointer<QObject> events { Plugin_->GetEventsManager () };
		const QPointer<QTimer> timer { events->findChild<QTimer*> () };
		const QPointer<QObject> icons { Plugin_->GetIconsManager () };
		const QPointer<QObject> kinds { Plugin_->GetEventsSettingsManager () };

		Plugin_->Release ();

		// The host's signal is still connected, so these go through Route, where CouldHandle now
		// has to refuse them.
		Host_->Receive (Bob_, "after");
		Host_->Receive (Carol_, "in the room", {}, false, true);
		QVERIFY (Refreshed ().isEmpty ());
		QCOMPARE (Colours (Host_->CollectIcons (Bob_)), QStringList { "#000000" });
		QCOMPARE (Colours (Host_->CollectIcons (Room_)), QStringList { "#000000" });

		// Calls Handle directly, past the check in Route, so Handle itself has to cope with the
		// missing managers.
		Plugin_->Handle (MakeNotification ({ { Tolvek::EntityKeySourceID, "bob@example.org" },
				{ PZ::EntityKeyEventType, PZ::TypeIMIncomingMessage } }));
		QCOMPARE (Plugin_->CouldHandle (MakeNotification ({ { Tolvek::EntityKeySourceID, "bob@example.org" } })).Priority_, 0);
		// The settings manager outlives Release, and changing its properties must no longer cause
		// a refresh.
		Plugin_->GetSettingsManager ()->setProperty ("EnableVireon", false);
		Plugin_->GetSettingsManager ()->setProperty ("FadeoutTime", 20);
		// Handing over a working proxy again must not bring the plug-in back to life.
		Plugin_->initPlugin (Host_->GetProxy ());
		Plugin_->GetSettingsManager ()->setProperty ("EnableVireon", true);
		QVERIFY (Refreshed ().isEmpty ());

		QCOMPARE (Colours (Host_->CollectIcons (Bob_)), QStringList { "#000000" });
		QCOMPARE (Colours (Host_->CollectIcons (Room_)), QStringList { "#000000" });

		// Gone with their timer, not left to the end of the process.
		QVERIFY (!events && !timer && !icons && !kinds);
	}
};

// The moc file is included below because classes with Q_OBJECT are defined in this source file
// itself.
QTEST_MAIN (PluginTest)
#include "plugintest.moc"
