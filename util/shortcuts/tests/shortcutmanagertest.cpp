/*
 * Exercises ShortcutManager and the CreateShortcuts helpers with real QAction and QShortcut
 * objects, while fakes stand in for the core. Before each test function, init () makes a new proxy
 * and empties the shortcut page; Owner_ is shared by the tests and is the object under which the
 * page keeps user sequences. Data flows two ways: sequences come from the page at registration or
 * through SetShortcut (), and global shortcuts leave as entities that the tests read back from the
 * fake entity manager. The order of page setup and registration matters, since a registration is
 * affected only by what the page holds at that moment.
 */
#include <QtTest>
#include <QAction>
#include <QShortcut>
#include <QWidget>
#include <util/shortcuts/shortcutmanager.h>
#include <util/shortcuts/util.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/fakeroutinghandler.h>
#include <tests/support/core/fakeshortcutproxy.h>

using namespace Velnor;

namespace
{
	// Keeps the order of the texts, which matters to the callers: the first sequence becomes the
	// main key and the others become extras or alternatives.
	QKeySequences_t Seqs (const QStringList& texts)
	{
		QKeySequences_t result;
		for (const auto& text : texts)
			result << QKeySequence { text };
		return result;
	}

	// Signals are invokable by name, so this stands in for a key press without needing a shown and
	// focused window.
	void Activate (QShortcut *shortcut)
	{
		QMetaObject::invokeMethod (shortcut, "activated");
	}
}

class ShortcutManagerTest : public QObject
{
	Q_OBJECT

	TestSupport::FakeCoreProxy_ptr Proxy_;
	TestSupport::FakeShortcutProxy Page_;
	QObject Owner_;
private slots:
	void init ()
	{
		// QtTest calls init () before every test function, so no recorded call or stored sequence
		// carries over to the next one.
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Proxy_->ShortcutProxy_ = &Page_;
		Proxy_->GetFakeEntityManager ()->Dispatch_ = false;
		// Assigning a fresh value resets the page's contents but keeps its address, which the
		// proxy was given above.
		Page_ = {};
	}

	void actionsAndDescriptions ()
	{
		Util::ShortcutManager manager { Proxy_ };
		manager.SetObject (&Owner_);

		// Locals go in reverse order, so actions declared after the manager are destroyed while it
		// can still react to that.
		QAction first { "&Open" };
		first.setShortcuts (Seqs ({ "Ctrl+O", "Alt+O" }));
		QAction second { "Other text" };
		// Both actions share one identifier: the description comes from the first, but SetShortcut
		// () has to reach both.
		manager << qMakePair (QString { "Open" }, &first)
				<< qMakePair (QString { "Open" }, &second);

		// The reference extends the life of the returned map, and being const it is only read by
		// operator[], never grown.
		const auto& info = manager.GetActionInfo ();
		QCOMPARE (info.size (), 1);
		QCOMPARE (info ["Open"].Text_, QString { "&Open" });
		QCOMPARE (info ["Open"].Sequences_, Seqs ({ "Ctrl+O", "Alt+O" }));

		manager.SetShortcut ("Open", Seqs ({ "F5" }));
		QCOMPARE (first.shortcuts (), Seqs ({ "F5" }));
		QCOMPARE (second.shortcuts (), Seqs ({ "F5" }));

		// The first description has no text, so the second replaces it together with its
		// sequences. The third finds the text "Named" and is ignored, which leaves F2 and not F3.
		manager.RegisterActionInfo ("Empty", { {}, Seqs ({ "F1" }), {} });
		manager.RegisterActionInfo ("Empty", { "Named", Seqs ({ "F2" }), {} });
		manager.RegisterActionInfo ("Empty", { "Later", Seqs ({ "F3" }), {} });
		QCOMPARE (manager.GetActionInfo () ["Empty"].Text_, QString { "Named" });
		QCOMPARE (manager.GetActionInfo () ["Empty"].Sequences_, Seqs ({ "F2" }));

		// A destroyed action is forgotten.
		{
			QAction gone { "Gone" };
			manager.RegisterAction ("Gone", &gone);
		}
		// One identifier has lost its action and the other never had one. Nothing is compared
		// afterwards: the test is that both calls return normally.
		manager.SetShortcut ("Gone", Seqs ({ "F6" }));
		manager.SetShortcut ("Unknown", Seqs ({ "F7" }));
	}

	void lateRegistrationAsksThePage ()
	{
		Util::ShortcutManager manager { Proxy_ };
		manager.SetObject (&Owner_);

		// The owner is not yet among the page's objects, so the registration asks for no sequences
		// and the action keeps Ctrl+E.
		QAction early { "Early" };
		early.setShortcut (QKeySequence { "Ctrl+E" });
		manager.RegisterAction ("Early", &early);
		QCOMPARE (Page_.GetShortcutsCalls_, 0);
		QCOMPARE (early.shortcuts (), Seqs ({ "Ctrl+E" }));

		// From here on the page knows the owner. Stored sequences are keyed by the pair of owner
		// and identifier.
		Page_.Objects_ << &Owner_;
		Page_.Sequences_ [{ &Owner_, "Late" }] = Seqs ({ "Ctrl+L", "Alt+L" });
		QAction late { "Late" };
		late.setShortcut (QKeySequence { "Ctrl+K" });
		manager.RegisterAction ("Late", &late);
		QCOMPARE (late.shortcuts (), Seqs ({ "Ctrl+L", "Alt+L" }));
		// The description keeps the action's own defaults.
		QCOMPARE (manager.GetActionInfo () ["Late"].Sequences_, Seqs ({ "Ctrl+K" }));

		QWidget parent;
		const auto shortcut = new QShortcut { QKeySequence { "Ctrl+S" }, &parent };
		Page_.Sequences_ [{ &Owner_, "Save" }] = Seqs ({ "F2" });
		manager.RegisterShortcut ("Save", { "Save", Seqs ({ "Ctrl+S" }), {} }, shortcut);
		// The stored F2 wins over Ctrl+S, which both the shortcut and its description started
		// with.
		QCOMPARE (shortcut->key (), QKeySequence { "F2" });
	}

	void extraShortcuts ()
	{
		Util::ShortcutManager manager { Proxy_ };
		manager.SetObject (&Owner_);

		QWidget parent;
		const auto shortcut = new QShortcut { QKeySequence { "Ctrl+S" }, &parent };
		// QShortcut defaults to Qt::WindowShortcut, so a different context shows whether the
		// extras copy it.
		shortcut->setContext (Qt::WidgetWithChildrenShortcut);
		manager.RegisterShortcut ("Save", { "Save", Seqs ({ "Ctrl+S" }), {} }, shortcut);
		QCOMPARE (shortcut->key (), QKeySequence { "Ctrl+S" });

		// The spy watches only the registered shortcut, so activations of the extras count just
		// when they are relayed to it.
		QSignalSpy fired { shortcut, &QShortcut::activated };
		manager.SetShortcut ("Save", Seqs ({ "F1", "F2", "F3" }));
		QCOMPARE (shortcut->key (), QKeySequence { "F1" });

		// Three sequences make F1 the main key and need two extras, created under the same parent.
		// Removing the registered shortcut from the children leaves exactly those.
		auto extras = parent.findChildren<QShortcut*> ();
		extras.removeAll (shortcut);
		QCOMPARE (extras.size (), 2);
		QSet<QKeySequence> keys;
		for (const auto extra : extras)
		{
			keys << extra->key ();
			QCOMPARE (extra->context (), Qt::WidgetWithChildrenShortcut);
			Activate (extra);
		}
		QCOMPARE (keys, (QSet<QKeySequence> { QKeySequence { "F2" }, QKeySequence { "F3" } }));
		QCOMPARE (fired.size (), 2);

		// With a single sequence no extras are needed, and the old ones must be gone when the call
		// returns, without a pass of the event loop.
		manager.SetShortcut ("Save", Seqs ({ "F4" }));
		QCOMPARE (parent.findChildren<QShortcut*> (), QList<QShortcut*> { shortcut });
		QCOMPARE (shortcut->key (), QKeySequence { "F4" });

		manager.SetShortcut ("Save", {});
		QVERIFY (shortcut->key ().isEmpty ());

		// Destroying the registered shortcut drops its extras.
		manager.SetShortcut ("Save", Seqs ({ "F1", "F2" }));
		QCOMPARE (parent.findChildren<QShortcut*> ().size (), 2);
		// The extras must disappear during this delete, although their parent is still alive.
		delete shortcut;
		QVERIFY (parent.findChildren<QShortcut*> ().isEmpty ());
		manager.SetShortcut ("Save", Seqs ({ "F1", "F2" }));
	}

	void parentGoesFirst ()
	{
		Util::ShortcutManager manager { Proxy_ };
		{
			QWidget parent;
			const auto shortcut = new QShortcut { QKeySequence { "Ctrl+S" }, &parent };
			manager.RegisterShortcut ("Save", { "Save", {}, {} }, shortcut);
			manager.SetShortcut ("Save", Seqs ({ "F1", "F2", "F3" }));
			// Now the extras come first among the parent's children.
			shortcut->setParent (nullptr);
			// Setting the parent again appends the shortcut to the end of the child list. The
			// widget deletes its children in list order, so the extras are already gone when the
			// registered shortcut is destroyed.
			shortcut->setParent (&parent);
		}
		manager.SetShortcut ("Save", Seqs ({ "F1" }));
	}

	void globalShortcuts ()
	{
		const auto em = Proxy_->GetFakeEntityManager ();
		Util::ShortcutManager manager { Proxy_ };
		manager.SetObject (&Owner_);

		// A plain QObject has no "show" method; that is enough here, because only the entity's
		// fields are compared and nothing is invoked.
		QObject receiver;
		manager.RegisterGlobalShortcut ("Show", &receiver, "show", { "Show", Seqs ({ "Meta+S", "Meta+A", "Meta+B" }), {} });
		manager.RegisterGlobalShortcut ("Bare", &receiver, "bare", { "Bare", {}, {} });
		QVERIFY (em->HandleCalls_.isEmpty ());
		// QMap returns its keys in ascending order, so "Bare" precedes "Show" despite being
		// registered later.
		QCOMPARE (manager.GetActionInfo ().keys (), (QStringList { "Bare", "Show" }));

		manager.AnnounceGlobalShorcuts ();
		QCOMPARE (em->HandleCalls_.size (), 2);

		// The manager keeps its entities in a QHash, whose order is unspecified, so they are
		// looked up by identifier.
		QHash<QString, Entity> byId;
		for (const auto& call : em->HandleCalls_)
		{
			QVERIFY (!call.Desired_);
			byId [call.Entity_.Additional_ ["ActionID"].toString ()] = call.Entity_;
		}

		const auto& show = byId ["Show"];
		QCOMPARE (show.Mime_, QString { "x-velnor/global-action-register" });
		QVERIFY (show.Payload_.isNull ());
		QVERIFY (show.Location_.isEmpty ());
		QCOMPARE (show.Parameters_, TaskParameters { NoTaskParameters });
		QCOMPARE (show.Additional_ ["Receiver"].value<QObject*> (), &receiver);
		QCOMPARE (show.Additional_ ["Method"].toByteArray (), QByteArray { "show" });
		// Of the three sequences the first goes to "Shortcut", and the other two go to
		// "AltShortcuts" in their order.
		QCOMPARE (show.Additional_ ["Shortcut"].value<QKeySequence> (), QKeySequence { "Meta+S" });
		QCOMPARE (show.Additional_ ["AltShortcuts"].toList (),
				(QVariantList { QVariant::fromValue (QKeySequence { "Meta+A" }), QVariant::fromValue (QKeySequence { "Meta+B" }) }));

		// A global shortcut without sequences is still announced, with an empty key and no
		// alternatives.
		const auto& bare = byId ["Bare"];
		QVERIFY (bare.Additional_ ["Shortcut"].value<QKeySequence> ().isEmpty ());
		QVERIFY (bare.Additional_ ["AltShortcuts"].toList ().isEmpty ());

		em->HandleCalls_.clear ();
		manager.SetShortcut ("Show", Seqs ({ "Meta+X" }));
		// A change sends the entity again at once, for this identifier only. One sequence also
		// empties the list that held Meta+A and Meta+B.
		QCOMPARE (em->HandleCalls_.size (), 1);
		// This refers into the recorded calls, so it must not be used after the clear () below.
		const auto& changed = em->HandleCalls_.first ().Entity_;
		QCOMPARE (changed.Additional_ ["Shortcut"].value<QKeySequence> (), QKeySequence { "Meta+X" });
		QVERIFY (changed.Additional_ ["AltShortcuts"].toList ().isEmpty ());

		em->HandleCalls_.clear ();
		manager.AnnounceGlobalShorcuts ();
		QCOMPARE (em->HandleCalls_.size (), 2);
	}

	void globalShortcutReachesAHandler ()
	{
		const auto em = Proxy_->GetFakeEntityManager ();
		em->Dispatch_ = true;
		TestSupport::FakeRoutingHandler handler { "org.Velnor.Tests.GlobalKeys" };
		handler.Answer_.Priority_ = 1;
		// The handler has to be present before the announcement, which delivers the entity before
		// it returns.
		Proxy_->GetFakePluginsManager ()->AddPlugin (&handler);

		Util::ShortcutManager manager { Proxy_ };
		QAction receiver;
		QSignalSpy triggered { &receiver, &QAction::triggered };
		// The method is a bare name and not in SLOT () form, because invokeMethod () expects it
		// that way.
		manager.RegisterGlobalShortcut ("Toggle", &receiver, "trigger", { "Toggle", Seqs ({ "Meta+T" }), {} });
		manager.AnnounceGlobalShorcuts ();

		// The binding component invokes the method on the receiver when the key is pressed.
		QCOMPARE (handler.Received_.size (), 1);
		const auto& entity = handler.Received_.first ();
		QVERIFY (QMetaObject::invokeMethod (entity.Additional_ ["Receiver"].value<QObject*> (),
					entity.Additional_ ["Method"].toByteArray ().constData ()));
		QCOMPARE (triggered.size (), 1);
	}

	void createShortcuts ()
	{
		QWidget parent;
		int calls = 0;
		Util::CreateShortcuts (Seqs ({ "F8", "F9" }), [&calls] { ++calls; }, &parent);
		auto shortcuts = parent.findChildren<QShortcut*> ();
		QCOMPARE (shortcuts.size (), 2);
		QCOMPARE (shortcuts.at (0)->context (), Qt::WindowShortcut);
		for (const auto shortcut : shortcuts)
			Activate (shortcut);
		QCOMPARE (calls, 2);

		QWidget other;
		QAction receiver;
		QSignalSpy triggered { &receiver, &QAction::triggered };
		Util::CreateShortcuts (Seqs ({ "F8", "F9" }), &receiver, SLOT (trigger ()), &other);
		shortcuts = other.findChildren<QShortcut*> ();
		QCOMPARE (shortcuts.size (), 2);
		for (const auto shortcut : shortcuts)
			Activate (shortcut);
		QCOMPARE (triggered.size (), 2);

		QWidget none;
		Util::CreateShortcuts ({}, [] {}, &none);
		// Searching for QObject and not just QShortcut would also find a stray closure, since
		// closures are children of the widget too.
		QVERIFY (none.findChildren<QObject*> ().isEmpty ());
	}
};

// Widgets and shortcuts need a full application object, which QTEST_MAIN creates.
QTEST_MAIN (ShortcutManagerTest)
#include "shortcutmanagertest.moc"
