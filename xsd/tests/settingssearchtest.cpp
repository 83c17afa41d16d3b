/*
 * Tests the search in XmlSettingsDialog and the jump to a setting by its name. Before each test a
 * settings document is written to a temporary file and a dialog is built from it over a fresh
 * TestSettingsManager. The search tests call HighlightMatches () and compare the returned page
 * indexes with the enabled state of editors, tabs and pages. The others ask the manager to show a
 * setting and check the signal and the page and tab that become current. Editors are found by
 * object name, which is the name of their property.
 */
#include <memory>
#include <QtTest>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <xsd/xmlsettingsdialog.h>
#include "testsettingsmanager.h"

using Velnor::Test::TestSettingsManager;
using Velnor::Util::BaseSettingsManager;
using Velnor::Util::XmlSettingsDialog;

namespace
{
	// Four pages, indexes 0 to 3. The word "proxy" occurs in a plain item, in a tab and in a group
	// box, but nowhere on page 2. "Theme" takes a data source that the tests do not set, so it has
	// nothing to choose from.
	const char *const Document = R"(<settings>
	<page>
		<label value="Network"/>
		<item type="lineedit" property="ProxyHost"><label value="Proxy host"/></item>
		<item type="checkbox" property="Offline"><label value="Work offline"/></item>
	</page>
	<page>
		<label value="Interface"/>
		<tab>
			<label value="Fonts"/>
			<item type="lineedit" property="FontFamily"><label value="Font family"/></item>
		</tab>
		<tab>
			<label value="Behaviour"/>
			<item type="checkbox" property="CloseToTray"><label value="Close to tray"/></item>
			<item type="spinbox" property="ProxyTimeout"><label value="Timeout of the PROXY"/></item>
		</tab>
	</page>
	<page>
		<label value="Sound"/>
		<item type="spinbox" property="Volume"><label value="Volume"/></item>
		<item type="combobox" property="Theme" mayHaveDataSource="True"><label value="Colour theme"/></item>
	</page>
	<page>
		<label value="Misc"/>
		<groupbox>
			<label value="Logging"/>
			<item type="checkbox" property="LogProxy"><label value="Log reverse-proxy traffic"/></item>
			<item type="lineedit" property="LogFile"><label value="Log file"/></item>
			<tab>
				<label value="First"/>
				<item type="lineedit" property="Inner1"><label value="Inner one"/></item>
			</tab>
			<tab>
				<label value="Second"/>
				<item type="lineedit" property="Inner2"><label value="Inner two"/></item>
			</tab>
		</groupbox>
	</page>
</settings>)";

	// Walks up to the nearest enclosing tab widget; null for an editor outside tabs, such as
	// "Volume".
	QTabWidget* TabsOf (QWidget *editor)
	{
		for (auto w = editor->parentWidget (); w; w = w->parentWidget ())
			if (const auto tabs = qobject_cast<QTabWidget*> (w))
				return tabs;
		return nullptr;
	}

	// For editors inside a tab only, as the tab widget is used without a null check. The editor
	// lies somewhere below the tab's page, hence isAncestorOf () and no comparison of pointers.
	int TabIndexOf (QWidget *editor)
	{
		const auto tabs = TabsOf (editor);
		for (int i = 0; i < tabs->count (); ++i)
			if (tabs->widget (i)->isAncestorOf (editor))
				return i;
		return -1;
	}
}

class SettingsSearchTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	// Declared before the dialog, which points to it, so that members are destroyed in the right
	// order even without cleanup ().
	std::unique_ptr<TestSettingsManager> Manager_;
	std::unique_ptr<XmlSettingsDialog> Dialog_;

	template<typename T = QWidget>
	T* Find (const QString& name) const
	{
		return Dialog_->findChild<T*> (name);
	}

	QWidget* Page (int index) const
	{
		// Tab widgets have a stacked widget inside them as well. findChild () prefers the nearest
		// level, so it returns the dialog's own stack, a direct child.
		return Dialog_->findChild<QStackedWidget*> ()->widget (index);
	}
private slots:
	void init ()
	{
		// The absolute path is used as it stands, and its base name is what
		// showUnknownSettingIsLogged () expects in the warning.
		const auto& path = Dir_.filePath ("searchsettings.xml");
		QFile file { path };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (Document);
		// Closing writes out the buffered text before the dialog opens the file by name.
		file.close ();

		Manager_ = std::make_unique<TestSettingsManager> ("search");
		Dialog_ = std::make_unique<XmlSettingsDialog> ();
		Dialog_->RegisterObject (Manager_.get (), path);
		QCOMPARE (Dialog_->GetPages ().size (), 4);
	}

	void cleanup ()
	{
		// The dialog goes first, while the manager it points to still exists.
		Dialog_.reset ();
		Manager_.reset ();
	}

	void matchesItemsOnSeveralPages ()
	{
		// Page 0 matches by "Proxy host", page 1 by "Timeout of the PROXY" whatever the case, page
		// 3 by "Log reverse-proxy traffic".
		QCOMPARE (Dialog_->HighlightMatches ("proxy"), (QList<int> { 0, 1, 3 }));

		QVERIFY (Find ("ProxyHost")->isEnabled ());
		QVERIFY (!Find ("Offline")->isEnabled ());

		const auto timeout = Find ("ProxyTimeout");
		QVERIFY (timeout->isEnabled ());
		QVERIFY (!Find ("CloseToTray")->isEnabled ());
		const auto tabs = TabsOf (timeout);
		QVERIFY (tabs->isTabEnabled (1));
		QVERIFY (!tabs->isTabEnabled (0));

		// In the middle of a word, inside a group box.
		QVERIFY (Find ("LogProxy")->isEnabled ());
		QVERIFY (!Find ("LogFile")->isEnabled ());
		// The group box has a match, but the tabs nested in it have none and are disabled on their
		// own.
		QVERIFY (!TabsOf (Find ("Inner1"))->isTabEnabled (0));

		QVERIFY (!Page (2)->isEnabled ());
		QVERIFY (!Find ("Volume")->isEnabled ());

		// An empty text brings everything back.
		QCOMPARE (Dialog_->HighlightMatches ({}), (QList<int> { 0, 1, 2, 3 }));
		for (const auto name : { "Offline", "CloseToTray", "Volume", "LogFile", "Inner1" })
			QVERIFY2 (Find (name)->isEnabled (), name);
		QVERIFY (Page (2)->isEnabled ());
		QVERIFY (tabs->isTabEnabled (0));
		// The search disables labels along with editors, so they have to come back too.
		for (const auto label : Dialog_->findChildren<QLabel*> ())
			QVERIFY (label->isEnabled ());
	}

	// A box with nothing to choose is disabled of its own: it stays so while a search
	// matches it or not, and once the search is cleared.
	void ownDisabledStateStays_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::newRow ("elsewhere") << "proxy";
		QTest::newRow ("its label") << "theme";
		// A title match enables the whole page at once, the widest way in which the box could be
		// enabled by mistake.
		QTest::newRow ("its page's title") << "sound";
		QTest::newRow ("nothing") << "nothing like this";
	}

	void ownDisabledStateStays ()
	{
		QFETCH (QString, text);

		const auto box = Find ("Theme");
		QVERIFY (!box->isEnabled ());
		Dialog_->HighlightMatches (text);
		QVERIFY (!box->isEnabled ());
		QCOMPARE (Dialog_->HighlightMatches ({}), (QList<int> { 0, 1, 2, 3 }));
		QVERIFY (!box->isEnabled ());
		QVERIFY (Find ("Volume")->isEnabled ());
		QVERIFY (Page (2)->isEnabled ());
	}

	void pageAndTabTitlesMatch ()
	{
		// No item on the page has this text: the title alone brings back the whole page, with its
		// tabs.
		QCOMPARE (Dialog_->HighlightMatches ("INTERF"), QList<int> { 1 });
		QVERIFY (Find ("FontFamily")->isEnabled ());
		QVERIFY (Find ("CloseToTray")->isEnabled ());
		QVERIFY (!Page (0)->isEnabled ());

		// A tab's title brings back that tab in full and leaves its neighbour disabled.
		QCOMPARE (Dialog_->HighlightMatches ("behav"), QList<int> { 1 });
		const auto tabs = TabsOf (Find ("CloseToTray"));
		QVERIFY (tabs->isTabEnabled (1));
		QVERIFY (!tabs->isTabEnabled (0));
		QVERIFY (Find ("CloseToTray")->isEnabled ());
		QVERIFY (Find ("ProxyTimeout")->isEnabled ());

		// Here the matching tab is one level further down, inside a group box.
		QCOMPARE (Dialog_->HighlightMatches ("second"), QList<int> { 3 });
		QVERIFY (Find ("Inner2")->isEnabled ());
		QVERIFY (!TabsOf (Find ("Inner2"))->isTabEnabled (0));

		QVERIFY (Dialog_->HighlightMatches ("nothing like this").isEmpty ());
		for (int i = 0; i < 4; ++i)
			QVERIFY (!Page (i)->isEnabled ());
	}

	void showSettingsPageBringsPageAndTab_data ()
	{
		QTest::addColumn<QString> ("name");
		QTest::addColumn<int> ("page");
		QTest::newRow ("second tab") << "ProxyTimeout" << 1;
		QTest::newRow ("first tab") << "FontFamily" << 1;
		QTest::newRow ("tab in a group box") << "Inner2" << 3;
		QTest::newRow ("plain item") << "Volume" << 2;
	}

	void showSettingsPageBringsPageAndTab ()
	{
		QFETCH (QString, name);
		QFETCH (int, page);

		const auto stack = Dialog_->findChild<QStackedWidget*> ();
		// Start from elsewhere, with the other tabs current.
		Dialog_->SetPage (page == 0 ? 1 : 0);
		// Puts the tab widgets on a tab that does not hold the setting: "FontFamily" is in a first
		// tab, so they start at 1, and for "ProxyTimeout" and "Inner2", in second tabs, at 0.
		for (const auto tabs : Dialog_->findChildren<QTabWidget*> ())
			tabs->setCurrentIndex (name == "FontFamily" || name == "Inner1" ? 1 : 0);

		QSignalSpy spy { Dialog_.get (), &XmlSettingsDialog::showPageRequested };
		Manager_->ShowSettingsPage (name);

		QCOMPARE (spy.size (), 1);
		QCOMPARE (spy.at (0).at (0).value<BaseSettingsManager*> (), Manager_.get ());
		QCOMPARE (spy.at (0).at (1).toString (), name);
		QCOMPARE (stack->currentIndex (), page);

		const auto editor = Find (name);
		if (const auto tabs = TabsOf (editor))
			QCOMPARE (tabs->currentIndex (), TabIndexOf (editor));
	}

	void showUnknownSettingIsLogged ()
	{
		// Starts away from page 0, so that the last check shows the page was left alone. The
		// signal is still expected once, although the name is unknown.
		Dialog_->SetPage (2);
		QSignalSpy spy { Dialog_.get (), &XmlSettingsDialog::showPageRequested };
		QTest::ignoreMessage (QtWarningMsg,
				QRegularExpression { "\"searchsettings\" cannot find child \"NoSuchSetting\"" });
		Manager_->ShowSettingsPage ("NoSuchSetting");
		QCOMPARE (spy.size (), 1);
		QCOMPARE (Dialog_->findChild<QStackedWidget*> ()->currentIndex (), 2);
	}
};

// The dialog consists of widgets, so this test needs a full application object and not just a core
// one.
QTEST_MAIN (SettingsSearchTest)
#include "settingssearchtest.moc"
