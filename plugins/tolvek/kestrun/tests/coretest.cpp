// The built plug-in in the real core beside the fixture messenger host: its tab classes,
// the New-tab menu, the tab signals, cloning through the tab menu and an unknown class.
#include <functional>
#include <QMenu>
#include <QSettings>
#include <QtTest>
#include <core.h>
#include <interfaces/iinfo.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/irecoverabletab.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/childprocess.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/runincore.h>
#include <util/util/settingsformat.h>
#include <windows/newtabmenumanager.h>
#include <windows/rootwindowsmanager.h>
#include <windows/tabcontextmenu.h>
#include <windows/tabmanager.h>

using namespace Velnor;

namespace
{
	// Tab class ids begin with this id, so the tests also use it as a prefix to find, strip or
	// build them.
	const QByteArray Id = "org.Velnor.Tolvek.Kestrun";

	// Collected from the end of initTestCase onwards and emptied after each test.
	QStringList Warnings;
	QtMessageHandler PreviousHandler = nullptr;

	// Keeps warnings only, but hands every message on to the earlier handler so that the usual
	// output still appears.
	void Collect (QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
	{
		if (type == QtWarningMsg)
			Warnings << msg;
		if (PreviousHandler)
			PreviousHandler (type, ctx, msg);
	}
}

// The tests share one running core. initTestCase finds the plug-in and connects its signals, each
// test opens tabs or asks about classes, and cleanup removes the tabs so that the next test counts
// from zero.
class KestrunCoreTest : public QObject
{
	Q_OBJECT

	RootWindowsManager *RootWM_ = nullptr;
	// Held as a plain QObject: the tests reach it through interface casts and look up its signals
	// by name, without its class.
	QObject *Plugin_ = nullptr;
	QStringList Signals_;
public:
	explicit KestrunCoreTest (TestSupport::RecordingNotificationConsumer*)
	{
	}
public slots:
	// Not a test: records the tab signals of the plug-in.
	void record ()
	{
		// One slot serves all three signals. The signal index gives the method and its name drops
		// the arguments, so addNewTab(QString,QWidget*) is recorded as addNewTab. sender () is set
		// only while a signal calls the slot.
		Signals_ << QString::fromLatin1 (sender ()->metaObject ()->method (senderSignalIndex ()).name ());
	}
private:
	QList<QWidget*> OwnTabs () const
	{
		return TestSupport::TabsOwnedBy (RootWM_, Plugin_);
	}

	// The plug-in's entries of the New-tab menu: a sub-plug-in's lie in its host's submenu.
	QList<QAction*> MenuActions (QStringList *where = nullptr) const
	{
		QList<QAction*> result;
		// A std::function held by name, because the lambda has to call itself for submenus and a
		// plain lambda cannot name itself.
		const std::function<void (QMenu*)> walk = [&] (QMenu *menu)
		{
			for (const auto action : menu->actions ())
			{
				// An entry that opens a submenu is searched, not counted. The title stored in
				// where is that of the menu directly holding the action.
				if (action->menu ())
					walk (action->menu ());
				else if (action->property ("TabClass").toByteArray ().startsWith (Id))
				{
					result << action;
					if (where)
						*where << menu->title ();
				}
			}
		};
		walk (Core::Instance ().GetNewTabMenuManager ()->GetNewTabMenu ());
		return result;
	}
private slots:
	void initTestCase ()
	{
		const auto pm = Core::Instance ().GetPluginManager ();
		// The lookups below need a core that has finished starting. A failure in initTestCase
		// makes QtTest skip the test functions.
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 30000));
		QVERIFY2 (pm->GetPluginLoadErrors ().isEmpty (), qPrintable (pm->GetPluginLoadErrors ().join ('\n')));

		RootWM_ = Core::Instance ().GetRootWindowsManager ();
		Plugin_ = pm->GetPluginByID (Id);
		QVERIFY (Plugin_);
		QCOMPARE (qobject_cast<IInfo*> (Plugin_)->GetName (), QString { "Tolvek Kestrun" });

		// The messenger host took it as a sub-plug-in of its protocol class.
		const auto host = pm->GetPluginByID ("org.Velnor.Fixture.TolvekHost");
		QVERIFY (host);
		QStringList added;
		// Called by name, as the host is known here only as a QObject. The direct connection fills
		// added before the call returns.
		QMetaObject::invokeMethod (host, "AddedIds", Qt::DirectConnection, Q_RETURN_ARG (QStringList, added));
		QVERIFY2 (added.contains (QString::fromLatin1 (Id)), qPrintable (added.join (' ')));

		// Written in Qt's normalized form, QString and not const QString&, since indexOfSignal
		// compares the text of the signature.
		for (const auto name : { "addNewTab(QString,QWidget*)", "changeTabIcon(QWidget*,QIcon)", "raiseTab(QWidget*)" })
		{
			const auto index = Plugin_->metaObject ()->indexOfSignal (name);
			QVERIFY2 (index >= 0, name);
			// The meta-method form of connect needs no plug-in class, and record may take fewer
			// arguments than the signals carry.
			connect (Plugin_, Plugin_->metaObject ()->method (index), this,
					metaObject ()->method (metaObject ()->indexOfMethod ("record()")));
		}
		// Installed last, so warnings from the start of the core are not collected.
		PreviousHandler = qInstallMessageHandler (Collect);
	}

	void cleanup ()
	{
		const auto tm = RootWM_->GetTabManager (0);
		// The loop runs over a list made before the first removal. Each index is looked up anew,
		// because removing a tab shifts those behind it.
		for (const auto tab : OwnTabs ())
			tm->remove (tm->GetTabIndex (tab));
		// Done before the two clears, so signals or warnings raised here do not reach the next
		// test.
		TestSupport::FlushDeletes ();
		Signals_.clear ();
		Warnings.clear ();
	}

	void tabClasses ()
	{
		const auto& classes = qobject_cast<IHaveTabs*> (Plugin_)->GetTabClasses ();
		QStringList described;
		// Describes a class by its id suffix, priority and feature flags: "_home 2 1" has priority
		// 2 and the one flag that lets it open on request, while 0 means no features.
		for (const auto& tc : classes)
			described << QString::fromLatin1 (tc.TabClass_.mid (Id.size ())) + " " +
					QString::number (tc.Priority_) + " " + QString::number (tc.Features_);
		QCOMPARE (described, (QStringList { "_home 2 1", "_user 2 0", "_search 2 0", "_favorites 2 0" }));

		// Only the own timeline is offered, in the messenger host's submenu.
		QStringList where;
		const auto& actions = MenuActions (&where);
		QCOMPARE (actions.size (), 1);
		QCOMPARE (where, QStringList { "org.Velnor.Fixture.TolvekHost" });
		QCOMPARE (actions [0]->property ("TabClass").toByteArray (), Id + "_home");
		// The menu text may carry an ampersand that marks a shortcut key, so it is removed before
		// comparing.
		QCOMPARE (actions [0]->text ().remove ('&'), QString { "Own timeline" });
	}

	void openFromMenu ()
	{
		const auto& actions = MenuActions ();
		QCOMPARE (actions.size (), 1);
		actions [0]->trigger ();

		// The comparison covers order and number: one opened tab gives each of the three signals
		// once, the new tab first.
		QCOMPARE (Signals_, (QStringList { "addNewTab", "changeTabIcon", "raiseTab" }));
		const auto tabs = OwnTabs ();
		QCOMPARE (tabs.size (), 1);
		const auto tm = RootWM_->GetTabManager (0);
		QCOMPARE (tm->GetCurrentWidget (), tabs [0]);
		QCOMPARE (tm->GetTabNames ().count ("Own timeline"), 1);
		// Not single-instance: still offered.
		QCOMPARE (MenuActions ().size (), 1);
	}

	void cloneHome ()
	{
		MenuActions ().value (0)->trigger ();
		const auto tabs = OwnTabs ();
		QCOMPARE (tabs.size (), 1);
		QVERIFY (TabContextMenu::IsCloneable (tabs [0]));
		TabContextMenu::CloneTab (tabs [0]);

		const auto both = OwnTabs ();
		QCOMPARE (both.size (), 2);
		const auto clone = qobject_cast<IRecoverableTab*> (both [1]);
		// Equal recover data means that both tabs would be opened again as the same timeline.
		QCOMPARE (clone->GetTabRecoverData (), qobject_cast<IRecoverableTab*> (both [0])->GetTabRecoverData ());
		QCOMPARE (qobject_cast<ITabWidget*> (both [1])->GetTabClassInfo ().TabClass_, Id + "_home");
	}

	void otherClassesAreNotCloned ()
	{
		QByteArray data;
		{
			// Writes the same layout as WriteRecoverData, the class as bytes and then the map, so
			// a change of the stored format shows up here.
			QDataStream out { &data, QIODevice::WriteOnly };
			out << Id + "_user" << QMap<QString, QString> { { "screen_name", "bob" } };
		}
		qobject_cast<IHaveRecoverableTabs*> (Plugin_)->RecoverTabs ({ { data, {} } });
		const auto tabs = OwnTabs ();
		QCOMPARE (tabs.size (), 1);
		// The recovered page must give back the very bytes it came from, or its parameters would
		// be lost at the next recovery.
		QCOMPARE (qobject_cast<IRecoverableTab*> (tabs [0])->GetTabRecoverData (), data);
		QVERIFY (!TabContextMenu::IsCloneable (tabs [0]));
	}

	void unknownClass ()
	{
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (Id + "_other");
		QCOMPARE (OwnTabs ().size (), 0);
		// QDebug puts the byte array in quotes, so the message and the id are looked for
		// separately.
		const auto& text = Warnings.join ('\n');
		QVERIFY2 (text.contains ("unknown tab class") && text.contains (Id + "_other"), qPrintable (text));
	}
};

int main (int argc, char **argv)
{
	// Every address of the service points at a closed loopback port.
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");
	const auto& host = "127.0.0.1:" + QString::number (Velnor::FreePort ());
	{
		// The block ends before the core starts, and the destructor of QSettings writes pending
		// changes, so the addresses are stored by then.
		QSettings settings { Velnor::Util::GetSettingsFormat (), QSettings::UserScope, "Morvane", "Velnor_Kestrun" };
		settings.setValue ("api_host", host);
		settings.setValue ("web_host", host);
	}
	// The messenger host is loaded too, because the plug-in's menu entry is expected in that
	// host's submenu.
	return Velnor::TestSupport::RunInCore<KestrunCoreTest> (argc, argv,
			{ "velnor_fixture_tolvekhost", "velnor_tolvek_kestrun" });
}

#include "coretest.moc"
