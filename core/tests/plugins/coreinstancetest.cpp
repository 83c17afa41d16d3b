/*
 * Exercises CoreInstanceObject, through which the core acts as a plug-in of its own, together with
 * the models behind its settings page. A test creates the object on the fake proxy made by init(),
 * sets theme hooks and data directories if needed, then calls Init(), sometimes SecondInit(), and
 * mostly Release(). Hooks and directories must be in place before Init(), which already applies
 * the language and the themes. XmlSettingsManager is one object for the whole process, so a value
 * set by one test is still there for the next unless it is restored.
 */
#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QStringListModel>
#include <QDomDocument>
#include <QTemporaryDir>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihavetabs.h>
#include <util/shortcuts/shortcutmanager.h>
#include <xsd/xmlsettingsdialog.h>
#include <plugins/coreinstanceobject.h>
#include <plugins/coresettingsmodels.h>
#include <shell/xmlsettingsmanager.h>
#include <shortcuts/shortcutmanager.h>
#include <windows/pluginmanagerdialog.h>
#include <windows/settingstab.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeplugin.h>
#include <tests/support/core/fakepluginsmanager.h>

using namespace Velnor;

namespace
{
	// Offers two tab classes and counts as having settings, so it must show up both in the new-tab
	// choices and in the settings tab's entries.
	class TabsPlugin : public TestSupport::FakePlugin
					 , public IHaveTabs
					 , public IHaveSettings
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveTabs Velnor::IHaveSettings)
	public:
		using TestSupport::FakePlugin::FakePlugin;

		TabClasses_t GetTabClasses () const override
		{
			return
			{
				{ "org.Velnor.Tests.A", "Alpha", "First class", {}, 0, NoTabFeatures },
				{ "org.Velnor.Tests.B", "Beta", "Second class", {}, 5, SingleInstance }
			};
		}

		void TabOpenRequested (const QByteArray&) override
		{
		}

		XmlSettingsDialog_ptr GetSettingsDialog () const override
		{
			return {};
		}
	};

	// Reads the first column in row order. With Qt::UserRole it gives the values behind the shown
	// texts, such as "system" for "System".
	QStringList Texts (const QAbstractItemModel *model, int role = Qt::DisplayRole)
	{
		QStringList result;
		for (int i = 0; i < model->rowCount (); ++i)
			result << model->index (i, 0).data (role).toString ();
		return result;
	}

	// Editors are found by object name, which equals the settings property. The call builds the
	// page if that has not happened yet, so it must not come before a check that the page is
	// unbuilt.
	QComboBox* Combo (CoreInstanceObject& core, const QString& property)
	{
		return core.GetSettingsDialog ()->findChild<QComboBox*> (property);
	}

	void Touch (const QString& path)
	{
		QFile file { path };
		// A failed check returns from this helper alone; the calling test is marked as failed but
		// goes on.
		QVERIFY (file.open (QIODevice::WriteOnly));
	}
}

class CoreInstanceTest : public QObject
{
	Q_OBJECT

	TestSupport::FakeCoreProxy_ptr Proxy_;
private slots:
	void init ()
	{
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
	}

	void identityAndTabClass ()
	{
		CoreInstanceObject core { Proxy_ };
		QCOMPARE (core.GetUniqueID (), QByteArray { "org.Velnor.CoreInstance" });
		QCOMPARE (core.GetName (), QString { "Velnor" });
		QCOMPARE (core.GetInfo (), QString { "Velnor Core module." });
		QCOMPARE (core.GetExpectedPluginClasses (), QSet<QByteArray> { "org.Velnor.Core.Plugins/1.0" });
		QVERIFY (core.GetProvidedFeatures ().isEmpty ());
		QVERIFY (qobject_cast<IHaveSettings*> (&core));
		QVERIFY (qobject_cast<IHaveShortcuts*> (&core));
		QVERIFY (qobject_cast<IHaveTabs*> (&core));

		// The tab class appears with Init(); before that the list is empty.
		QVERIFY (core.GetTabClasses ().isEmpty ());
		core.Init (Proxy_);
		const auto& classes = core.GetTabClasses ();
		QCOMPARE (classes.size (), 1);
		QCOMPARE (classes.at (0).TabClass_, QByteArray { "org.Velnor.SettingsPane" });
		QCOMPARE (classes.at (0).VisibleName_, QString { "Settings" });
		QCOMPARE (classes.at (0).Description_, QString { "Velnor-wide settings dashboard" });
		QCOMPARE (classes.at (0).Priority_, quint16 { 0 });
		QCOMPARE (static_cast<int> (classes.at (0).Features_), 3);

		const auto tab = core.GetSettingsTab ();
		QCOMPARE (qobject_cast<ITabWidget*> (tab)->GetOwnerPlugin (), &core);

		// A tab asking to close itself reaches the tab manager as the plug-in's removeTab.
		QSignalSpy removed { &core, &CoreInstanceObject::removeTab };
		tab->Remove ();
		QCOMPARE (removed.size (), 1);
		QCOMPARE (removed.at (0).at (0).value<QWidget*> (), static_cast<QWidget*> (tab));
		core.Release ();
	}

	// Reads the compiled-in description without a core object, so a renamed or dropped item shows
	// up here and not as an empty place on the page.
	void settingsDescription ()
	{
		QFile file { ":/coresettings.xml" };
		QVERIFY (file.open (QIODevice::ReadOnly));
		QDomDocument doc;
		QVERIFY (doc.setContent (&file));

		// Counts instead of a set, so a widget described twice gives 2 and fails the comparison.
		QHash<QString, int> widgets;
		QSet<QString> properties;
		QSet<QString> buttons;
		const auto& items = doc.elementsByTagName ("item");
		for (int i = 0; i < items.size (); ++i)
		{
			const auto& item = items.at (i).toElement ();
			const auto& type = item.attribute ("type");
			if (type == "customwidget")
				++widgets [item.attribute ("name")];
			else if (type == "pushbutton")
				buttons << item.attribute ("name");
			else if (item.attribute ("mayHaveDataSource") == "true")
				properties << item.attribute ("property");
		}
		// The outer parentheses keep the macro from taking the commas of the list as argument
		// separators.
		QCOMPARE (widgets, (QHash<QString, int> { { "PluginManager", 1 }, { "TagsViewer", 1 }, { "ShortcutManager", 1 } }));
		QCOMPARE (properties, (QSet<QString> { "Language", "IconSet", "PluginsIconset", "ColorTheme", "AppQStyle", "DefaultNewTab" }));
		QVERIFY (buttons.contains ("EnableAllPlugins"));
		QVERIFY (buttons.contains ("DisableAllPlugins"));
	}

	void initFillsThePage ()
	{
		CoreInstanceObject core { Proxy_ };
		core.Init (Proxy_);
		const auto dialog = core.GetSettingsDialog ();

		const auto pluginsHolder = dialog->findChild<QWidget*> ("PluginManager");
		QVERIFY (pluginsHolder->findChild<PluginManagerDialog*> ());
		QCOMPARE (core.GetShortcutManager ()->parentWidget (), dialog->findChild<QWidget*> ("ShortcutManager"));
		QVERIFY (dialog->findChild<QWidget*> ("TagsViewer"));

		QCOMPARE (Combo (core, "Language")->itemText (0), QString { "System" });
		QCOMPARE (Combo (core, "Language")->itemData (0, Qt::UserRole).toString (), QString { "system" });
		QCOMPARE (Combo (core, "AppQStyle")->itemText (0), QString { "Default" });
		QCOMPARE (Combo (core, "PluginsIconset")->itemText (0), QString { "Default" });
		// No colour theme is installed here.
		QVERIFY (!Combo (core, "ColorTheme")->isEnabled ());

		const auto& actions = core.GetActionInfo ();
		// The expected names are in sorted order, and the comparison relies on keys() returning
		// them that way.
		QCOMPARE (actions.keys (), (QStringList { "CloseTab", "Find.Next", "Find.Prev", "Find.Show", "FullScreen",
					"Quit", "Settings", "SwitchToLeftTab", "SwitchToPrevTab", "SwitchToRightTab" }));
		QCOMPARE (actions ["Find.Show"].Sequences_, (QKeySequences_t { QKeySequence { "Ctrl+F" }, QKeySequence { "Ctrl+F3" } }));
		QCOMPARE (actions ["SwitchToPrevTab"].Sequences_, QKeySequences_t { QKeySequence { Qt::CTRL + Qt::Key_Space } });
		QCOMPARE (actions ["SwitchToRightTab"].Sequences_, QKeySequences_t { QKeySequence { "Ctrl+PgDown" } });
		QCOMPARE (actions ["Quit"].Text_, QString { "Quit Velnor" });
		QVERIFY (actions ["Find.Prev"].Icon_.isNull ());

		// The core's actions answer their shortcuts through the core's registry.
		QAction quit;
		core.GetCoreShortcutManager ()->RegisterAction ("Quit", &quit);
		core.SetShortcut ("Quit", { QKeySequence { "Ctrl+Q" } });
		QCOMPARE (quit.shortcut (), QKeySequence { "Ctrl+Q" });

		core.Release ();
		// After Release() the getter must return null and not build another page.
		QVERIFY (!core.GetSettingsDialog ());
		// The shortcut page outlives the settings page.
		QVERIFY (core.GetShortcutProxy ());
		// Still F10 although the action was given Ctrl+Q above: SetShortcut() on the core changes
		// the registered action, not what the shortcut page reports.
		QCOMPARE (core.GetShortcutProxy ()->GetShortcuts (&core, "Quit"), QKeySequences_t { QKeySequence { "F10" } });
	}

	// The page's editors, its custom widgets and the tags viewer are made when the page is
	// first asked for; the core's defaults are there from the start.
	void thePageIsBuiltWhenAskedFor_data ()
	{
		QTest::addColumn<bool> ("askedBeforeInit");
		QTest::newRow ("after Init") << false;
		QTest::newRow ("before Init") << true;
	}

	void thePageIsBuiltWhenAskedFor ()
	{
		QFETCH (bool, askedBeforeInit);

		auto& xsm = XmlSettingsManager::Instance ();
		// Clears a value left by an earlier test, so the default checked below has to come from
		// the constructor.
		xsm.setProperty ("DefaultNewTab", QVariant {});

		int viewers = 0;
		CoreThemeHooks hooks;
		// The number of viewers made tells how often the page was built.
		hooks.MakeTagsViewer_ = [&viewers] { ++viewers; return new QWidget; };

		CoreInstanceObject core { Proxy_ };
		QCOMPARE (xsm.property ("DefaultNewTab").toString (), QString { "contextdependent" });
		core.SetThemeHooks (hooks);
		Proxy_->GetFakePluginsManager ()->AddPlugin (&core);

		// Builds the page before Init(), which must then complete this page and not make a second
		// one, so the count stays at 1.
		if (askedBeforeInit)
			QVERIFY (core.GetSettingsDialog ()->findChild<QComboBox*> ("DefaultNewTab"));

		core.Init (Proxy_);
		core.SecondInit ();
		QCOMPARE (viewers, askedBeforeInit ? 1 : 0);

		const auto dialog = core.GetSettingsDialog ();
		QCOMPARE (viewers, 1);
		QVERIFY (dialog->findChild<QWidget*> ("PluginManager")->findChild<PluginManagerDialog*> ());
		QCOMPARE (core.GetShortcutManager ()->parentWidget (), dialog->findChild<QWidget*> ("ShortcutManager"));
		// The core is the one plug-in added here, so its settings tab is the single choice besides
		// the default.
		QCOMPARE (Texts (Combo (core, "DefaultNewTab")->model ()), (QStringList { "Context-dependent", "Velnor: Settings" }));
		QCOMPARE (Combo (core, "DefaultNewTab")->currentData ().toString (), QString { "contextdependent" });

		// Asking again must return the same dialog, with no second plug-in manager or viewer in
		// it.
		QCOMPARE (core.GetSettingsDialog (), dialog);
		QCOMPARE (dialog->findChildren<PluginManagerDialog*> ().size (), 1);
		QCOMPARE (viewers, 1);

		// The page's buttons reach the core whether or not the page was built at the start.
		QSignalSpy clicked { &core, &CoreInstanceObject::settingsButtonClicked };
		emit dialog->pushButtonClicked ("ClearCache");
		QCOMPARE (clicked.size (), 1);
		core.Release ();
	}

	// A stored choice the list no longer holds falls back to the list's first entry at Init,
	// as it did when the page was built there.
	void staleChoiceFallsBack_data ()
	{
		QTest::addColumn<QString> ("property");
		QTest::addColumn<QString> ("stored");
		QTest::addColumn<QString> ("expected");
		// The test creates a translation file for "de" alone, so "de" is a valid choice and "xx"
		// is not.
		QTest::newRow ("language gone") << "Language" << "xx" << "system";
		QTest::newRow ("language kept") << "Language" << "de" << "de";
		QTest::newRow ("icon set gone") << "IconSet" << "Gone" << "Breeze";
		QTest::newRow ("icon set kept") << "IconSet" << "Oxygen" << "Oxygen";
		QTest::newRow ("colour theme gone") << "ColorTheme" << "gone" << "dark";
		QTest::newRow ("colour theme kept") << "ColorTheme" << "light" << "light";
	}

	void staleChoiceFallsBack ()
	{
		QFETCH (QString, property);
		QFETCH (QString, stored);
		QFETCH (QString, expected);

		QTemporaryDir translations;
		Touch (translations.filePath ("velnor_de.qm"));

		auto& xsm = XmlSettingsManager::Instance ();
		const QStringList touched { "Language", "IconSet", "ColorTheme" };
		// Settings and the default locale belong to the whole process, so both are saved here and
		// put back at the end.
		QVariantMap previous;
		for (const auto& name : touched)
			previous [name] = xsm.property (name.toLatin1 ().constData ());
		const auto previousLocale = QLocale {};
		// All three properties first get a valid value and then one is overwritten, so no more
		// than one choice can be stale.
		xsm.setProperty ("Language", "system");
		xsm.setProperty ("IconSet", "Breeze");
		xsm.setProperty ("ColorTheme", "dark");
		xsm.setProperty (property.toLatin1 ().constData (), stored);

		// Declared before the core, and so destroyed after it, because the hook hands out a plain
		// pointer to this model.
		QStringListModel themes { { "dark", "light" } };
		CoreThemeHooks hooks;
		hooks.ListIconSets_ = [] { return QStringList { "Breeze", "Oxygen" }; };
		hooks.GetColorThemesModel_ = [&themes] { return &themes; };
		QStringList applied;
		hooks.SetColorTheme_ = [&applied] (const QString& name) { applied << name; };

		CoreInstanceObject core { Proxy_ };
		core.SetThemeHooks (hooks);
		core.SetDataDirectories (translations.path (), {});
		core.Init (Proxy_);

		// Checked before anything asks for the page, so the correction must have been made by
		// Init() itself.
		QCOMPARE (xsm.property (property.toLatin1 ().constData ()).toString (), expected);
		if (property == "ColorTheme")
			QCOMPARE (applied.last (), expected);

		// The page shows the same choice when it is built.
		QCOMPARE (Combo (core, property)->currentData ().toString () .isEmpty () ?
					Combo (core, property)->currentText () :
					Combo (core, property)->currentData ().toString (),
				expected);
		// Building the page must not write a different value back to the settings.
		QCOMPARE (xsm.property (property.toLatin1 ().constData ()).toString (), expected);
		core.Release ();

		QLocale::setDefault (previousLocale);
		for (const auto& name : touched)
			xsm.setProperty (name.toLatin1 ().constData (), previous [name]);
	}

	// Both requests must use the same tab. Each one announces it with addNewTab and then raises
	// it, so two calls give four log entries in that order.
	void tabOpenRequests ()
	{
		CoreInstanceObject core { Proxy_ };
		QStringList log;
		connect (&core, &CoreInstanceObject::addNewTab, this,
				[&] (const QString& name, QWidget *tab)
				{
					QCOMPARE (tab, static_cast<QWidget*> (core.GetSettingsTab ()));
					log << "add " + name;
				});
		connect (&core, &CoreInstanceObject::raiseTab, this,
				[&] (QWidget *tab)
				{
					QCOMPARE (tab, static_cast<QWidget*> (core.GetSettingsTab ()));
					log << "raise";
				});

		core.TabOpenRequested ("org.Velnor.SettingsPane");
		core.TabOpenRequested ("org.Velnor.SettingsPane");
		QCOMPARE (log, (QStringList { "add Settings", "raise", "add Settings", "raise" }));

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown tab class \"org.Velnor.Other\"" });
		core.TabOpenRequested ("org.Velnor.Other");
		// An unknown class emits neither signal, so the log still has its four entries.
		QCOMPARE (log.size (), 4);
	}

	void secondInitBuildsTheChoices ()
	{
		CoreInstanceObject core { Proxy_ };
		TabsPlugin tabs { "org.Velnor.Tests.Tabs", "Tabs" };
		TestSupport::FakePlugin plain { "org.Velnor.Tests.Plain", "Plain" };
		const auto pm = Proxy_->GetFakePluginsManager ();
		pm->AddPlugin (&core);
		pm->AddPlugin (&tabs);
		pm->AddPlugin (&plain);

		core.Init (Proxy_);
		core.SecondInit ();

		const auto model = Combo (core, "DefaultNewTab")->model ();
		// The default choice leads, and "Tabs" comes before "Velnor" although the core was added
		// first. The plug-in without tabs adds nothing.
		QCOMPARE (Texts (model), (QStringList { "Context-dependent", "Tabs: Alpha", "Tabs: Beta", "Velnor: Settings" }));
		// A stored choice joins the plug-in's ID and the tab class with a bar, since a tab class
		// alone would not tell which plug-in has to open it.
		QCOMPARE (Texts (model, Qt::UserRole), (QStringList { "contextdependent",
					"org.Velnor.Tests.Tabs|org.Velnor.Tests.A",
					"org.Velnor.Tests.Tabs|org.Velnor.Tests.B",
					"org.Velnor.CoreInstance|org.Velnor.SettingsPane" }));
		QCOMPARE (model->index (2, 0).data (Qt::ToolTipRole).toString (), QString { "Second class" });

		// The plain plug-in has no settings and is left out.
		QCOMPARE (core.GetSettingsTab ()->GetEntries (), (QStringList { "Velnor", "Tabs" }));
		core.Release ();
	}

	void settingsTabShowsAPage ()
	{
		CoreInstanceObject core { Proxy_ };
		core.Init (Proxy_);
		const auto tab = core.GetSettingsTab ();

		TestSupport::FakePlugin plain;
		// A plug-in without settings and a null pointer are both ignored, leaving no page shown.
		tab->showSettingsFor (&plain);
		tab->showSettingsFor (nullptr);
		QVERIFY (!tab->GetShownPlugin ());

		tab->showSettingsFor (&core);
		QCOMPARE (tab->GetShownPlugin (), &core);
		QVERIFY (tab->isAncestorOf (core.GetSettingsDialog ().get ()));

		// A tab that goes away hands the page back.
		delete tab;
		// The dialog became a child of the tab while shown. Unless it is detached first, Qt would
		// delete it along with the tab while the core still holds it.
		QVERIFY (!core.GetSettingsDialog ()->parent ());
		core.Release ();
	}

	// The plug-in manager page's configure buttons open a plug-in's settings in the
	// dashboard, which is made only then.
	void configureButtonOpensTheDashboard ()
	{
		CoreInstanceObject core { Proxy_ };
		core.Init (Proxy_);

		// A plain object plays the button. The slot gets no plug-in as argument and finds it in
		// the sender's SettableObject property; the name change merely serves as a signal to fire.
		QObject button;
		button.setProperty ("SettableObject", QVariant::fromValue<QObject*> (&core));
		connect (&button, &QObject::objectNameChanged, &core, &CoreInstanceObject::handleSettingsForObject);
		button.setObjectName ("clicked");
		QCOMPARE (core.GetSettingsTab ()->GetShownPlugin (), &core);

		// After the tab is deleted, the getter must make a new one, which shows no plug-in, and
		// not return the old pointer.
		delete core.GetSettingsTab ();
		QVERIFY (core.GetSettingsTab ());
		QVERIFY (!core.GetSettingsTab ()->GetShownPlugin ());
		core.Release ();
	}

	void themeHooks ()
	{
		auto& xsm = XmlSettingsManager::Instance ();
		xsm.setProperty ("ColorTheme", "dark");

		QStringList applied;
		QStringListModel themes { { "dark", "light" } };
		CoreThemeHooks hooks;
		hooks.ListIconSets_ = [] { return QStringList { "Breeze", "Oxygen" }; };
		hooks.GetColorThemesModel_ = [&themes] { return &themes; };
		hooks.SetColorTheme_ = [&applied] (const QString& name) { applied << name; };
		int tabUpdates = 0;
		hooks.UpdateTabIcons_ = [&tabUpdates] (const QList<QTabWidget*>&) { ++tabUpdates; };

		CoreInstanceObject core { Proxy_ };
		core.SetThemeHooks (hooks);
		core.Init (Proxy_);

		QCOMPARE (Texts (Combo (core, "IconSet")->model ()), (QStringList { "Breeze", "Oxygen" }));
		// The combo box uses the hook's own model, not a copy of its rows.
		QCOMPARE (Combo (core, "ColorTheme")->model (), &themes);
		// Init() applies the stored colour theme and updates the tab icons once.
		QCOMPARE (applied, QStringList { "dark" });
		QCOMPARE (tabUpdates, 1);

		// Later changes of the settings must reach the hooks at once: the new theme is applied,
		// and a new icon set updates the tab icons a second time.
		xsm.setProperty ("ColorTheme", "light");
		QCOMPARE (applied, (QStringList { "dark", "light" }));
		xsm.setProperty ("IconSet", "Oxygen");
		QCOMPARE (tabUpdates, 2);
		core.Release ();
	}

	void language_data ()
	{
		QTest::addColumn<QString> ("setting");
		QTest::addColumn<QLocale::Language> ("language");
		// The expected language is read before Init() can change the default locale.
		QTest::newRow ("system") << "system" << QLocale {}.language ();
		QTest::newRow ("de") << "de" << QLocale::German;
	}

	void language ()
	{
		QFETCH (QString, setting);
		QFETCH (QLocale::Language, language);

		QTemporaryDir translations;
		Touch (translations.filePath ("velnor_de.qm"));

		// Init() sets the default locale of the whole process, so the old one is kept to be put
		// back.
		const auto previous = QLocale {};
		XmlSettingsManager::Instance ().setProperty ("Language", setting);
		CoreInstanceObject core { Proxy_ };
		core.SetDataDirectories (translations.path (), {});
		core.Init (Proxy_);
		QCOMPARE (QLocale {}.language (), language);
		QLocale::setDefault (previous);
		core.Release ();
	}

	void languagesModel ()
	{
		QTemporaryDir dir;
		// velnor_dravik_de.qm must not add a second German entry, velnor_qt.qm names no language,
		// and other_fr.qm lacks the prefix. That leaves "de" and "ru_RU" after the fixed first
		// entry.
		for (const auto& name : { "velnor_de.qm", "velnor_dravik_de.qm", "velnor_ru_RU.qm", "velnor_qt.qm", "other_fr.qm" })
			Touch (dir.filePath (name));

		std::unique_ptr<QAbstractItemModel> model { MakeLanguagesModel (dir.path ()) };
		QCOMPARE (Texts (model.get ()), (QStringList { "System", "German", "Russian" }));
		QCOMPARE (Texts (model.get (), Qt::UserRole), (QStringList { "system", "de", "ru_RU" }));

		// A missing directory is no error and still offers the system language.
		std::unique_ptr<QAbstractItemModel> none { MakeLanguagesModel (dir.filePath ("missing")) };
		QCOMPARE (Texts (none.get ()), QStringList { "System" });
	}

	void iconsetsAndStyles ()
	{
		QTemporaryDir one;
		QTemporaryDir two;
		for (const auto& name : { "Default", "b", "A" })
			QVERIFY (QDir { one.path () }.mkdir (name));
		for (const auto& name : { "b", "c" })
			QVERIFY (QDir { two.path () }.mkdir (name));
		Touch (one.filePath ("file"));

		// "b" lies in both directories but is listed once, the plain file and the missing
		// directory add nothing, and "Default" leads although "A" sorts before it.
		QCOMPARE (ListIconsets ({ one.path (), two.path (), one.filePath ("missing") }),
				(QStringList { "Default", "A", "b", "c" }));
		QCOMPARE (ListIconsets ({}), QStringList { "Default" });

		const auto& styles = ListAppStyles ({});
		QCOMPARE (styles.first (), QString { "Default" });
		// A current style that is not installed is appended, so the list can still show the stored
		// choice.
		QCOMPARE (ListAppStyles ("NoSuchStyle").last (), QString { "NoSuchStyle" });
		// Style names are matched without regard to case: "fUSION" stands for Qt's built-in
		// Fusion, so the list does not grow but carries the spelling that was passed in.
		QCOMPARE (ListAppStyles ("fUSION").size (), styles.size ());
		QVERIFY (ListAppStyles ("fUSION").contains ("fUSION"));
	}
};

QTEST_MAIN (CoreInstanceTest)
#include "coreinstancetest.moc"
