// The plug-in root: identity, the settings page, the tab classes, opening tabs and
// reopening them from recover data.
#include <QCheckBox>
#include <QToolBar>
#include <QDataStream>
#include <QLineEdit>
#include <QSpinBox>
#include <QTranslator>
#include <QtTest>
#include <interfaces/interfaceids.h>
#include <plugins/tolvek/kestrun/recoverdata.h>
#include <plugins/tolvek/kestrun/twitterpage.h>
#include <plugins/tolvek/kestrun/xmlsettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>
#include "kestruntestkit.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;
using namespace Velnor::Tolvek::Kestrun::Test;

namespace
{
	// The tab classes are this id with a suffix such as "_home"; recoverTabs() cuts it off again
	// by its length.
	const QByteArray Id = "org.Velnor.Tolvek.Kestrun";

	// Translates every text.
	class EverythingTranslator : public QTranslator
	{
	public:
		// No translation file is loaded, so QTranslator itself would report being empty, and
		// installTranslator() sends the language change only for a translator that is not.
		bool isEmpty () const override
		{
			return false;
		}

		// The brackets tell a text that went through translation from one that did not.
		QString translate (const char*, const char *source, const char*, int) const override
		{
			return "<" + QString::fromUtf8 (source) + ">";
		}
	};

	using ParamsList = QList<QMap<QString, QString>>;

	// Builds recover data from a flat list of name, value, name, value. A name left over without a
	// value is ignored, and of a repeated name the last value stays.
	QByteArray Data (const QByteArray& tabClass, const QStringList& pairs)
	{
		QMap<QString, QString> map;
		for (int i = 0; i + 1 < pairs.size (); i += 2)
			map [pairs [i]] = pairs [i + 1];
		return WriteRecoverData (tabClass, map);
	}
}

class PluginTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<MicroblogService> Service_;
	// Built after the service has started, as Start() writes the host and the keys into the
	// settings, and dropped before it, so the plug-in does not outlive the server it talks to.
	std::unique_ptr<PluginHarness> H_;
private slots:
	// QtTest calls this before each test and each data row, so every row gets a fresh plug-in and
	// a fresh service.
	void init ()
	{
		Service_ = std::make_unique<MicroblogService> ();
		QVERIFY (Service_->Start ());
		H_ = std::make_unique<PluginHarness> ();
	}

	void cleanup ()
	{
		H_.reset ();
		Service_.reset ();
	}

	void identity ()
	{
		const auto& plugin = H_->Plugin_;
		QCOMPARE (plugin.GetUniqueID (), Id);
		QCOMPARE (plugin.GetName (), QString { "Tolvek Kestrun" });
		QCOMPARE (plugin.GetInfo (), QString { "Simple twitter client." });
		QCOMPARE (plugin.GetPluginClasses (), QSet<QByteArray> { VELNOR_PLUGINCLASS_TOLVEK_PROTOCOL });
		QCOMPARE (QByteArray { VELNOR_PLUGINCLASS_TOLVEK_PROTOCOL }, QByteArray { "org.Velnor.Plugins.Tolvek.Plugins.IProtocolPlugin" });
		QVERIFY (!plugin.GetIcon ().isNull ());
		// Equal cache keys mean that both calls hand out the same icon rather than one built anew
		// each time.
		QVERIFY (plugin.GetIcon ().cacheKey () == plugin.GetIcon ().cacheKey ());
		QVERIFY (!plugin.HasMatchingTab ({}));
		// Even the plug-in's own home class finds no matching tab.
		QVERIFY (!plugin.HasMatchingTab (Data (Id + "_home", {})));

		// Before Init a plug-in offers nothing.
		Plugin fresh;
		QVERIFY (fresh.GetTabClasses ().isEmpty ());
		QVERIFY (!fresh.GetSettingsDialog ());
	}

	void nameInEveryLanguage ()
	{
		// The harness was initialised before this translator is installed, so the brackets around
		// the info text show that it is translated when asked for, not once at initialisation. The
		// name has to stay as it is.
		EverythingTranslator translator;
		QCoreApplication::installTranslator (&translator);
		const auto& name = H_->Plugin_.GetName ();
		const auto& info = H_->Plugin_.GetInfo ();
		QCoreApplication::removeTranslator (&translator);
		QCOMPARE (name, QString { "Tolvek Kestrun" });
		QCOMPARE (info, QString { "<Simple twitter client.>" });
	}

	void settingsPage ()
	{
		const auto dialog = H_->Plugin_.GetSettingsDialog ();
		QVERIFY (dialog);
		// The controls carry the names of their settings as object names, so renaming a setting
		// breaks these lookups.
		const auto spin = [&dialog] (const char *name) { return dialog->findChild<QSpinBox*> (name); };
		QVERIFY (spin ("timer") && spin ("additional_twits"));
		// Minimum, maximum and default in one comparison. The extra parentheses keep the commas
		// within the braces from splitting the macro's arguments.
		QCOMPARE ((QList<int> { spin ("timer")->minimum (), spin ("timer")->maximum (), spin ("timer")->value () }),
				(QList<int> { 15, 3600, 60 }));
		QCOMPARE ((QList<int> { spin ("additional_twits")->minimum (), spin ("additional_twits")->maximum (),
						spin ("additional_twits")->value () }),
				(QList<int> { 1, 200, 20 }));
		for (const auto name : { "notify", "inline_photo" })
			QVERIFY (dialog->findChild<QCheckBox*> (name)->isChecked ());
		// The application registered by the user; the service fixture set it.
		QCOMPARE (dialog->findChild<QLineEdit*> ("consumer_key")->text (), QString::fromUtf8 (MicroblogService::ConsumerKey));
		const auto secret = dialog->findChild<QLineEdit*> ("consumer_key_secret");
		QCOMPARE (secret->echoMode (), QLineEdit::Password);
		// The hosts are not on the page.
		QVERIFY (!dialog->findChild<QLineEdit*> ("api_host"));
		QVERIFY (!dialog->findChild<QLineEdit*> ("web_host"));
	}

	// The getters bring a stored value into the range of the settings page: 0 and -5 read as 15
	// seconds, 1000000 as 3600, while 90 passes unchanged. A text that is no number ends at the
	// lower bound as well.
	void settingBounds_data ()
	{
		QTest::addColumn<QByteArray> ("name");
		QTest::addColumn<QVariant> ("stored");
		QTest::addColumn<int> ("read");

		QTest::newRow ("timer 0") << QByteArray { "timer" } << QVariant { 0 } << 15;
		QTest::newRow ("timer -5") << QByteArray { "timer" } << QVariant { -5 } << 15;
		QTest::newRow ("timer text") << QByteArray { "timer" } << QVariant { "soon" } << 15;
		QTest::newRow ("timer huge") << QByteArray { "timer" } << QVariant { 1000000 } << 3600;
		QTest::newRow ("timer 90") << QByteArray { "timer" } << QVariant { 90 } << 90;
		QTest::newRow ("twits 0") << QByteArray { "additional_twits" } << QVariant { 0 } << 1;
		QTest::newRow ("twits 500") << QByteArray { "additional_twits" } << QVariant { 500 } << 200;
		QTest::newRow ("twits 20") << QByteArray { "additional_twits" } << QVariant { 20 } << 20;
	}

	void settingBounds ()
	{
		QFETCH (QByteArray, name);
		QFETCH (QVariant, stored);
		QFETCH (int, read);

		auto& xsm = XmlSettingsManager::Instance ();
		// The settings manager is one instance shared by all the tests, so the old value is kept
		// to be put back after the comparison.
		const auto& saved = xsm.property (name);
		xsm.setProperty (name, stored);
		// Every name but "timer" is read through the second getter, so a row for a third setting
		// needs a branch of its own.
		QCOMPARE (name == "timer" ? xsm.GetPollSeconds () : xsm.GetAdditionalTwits (), read);
		xsm.setProperty (name, saved);
	}

	void tabClasses ()
	{
		const auto& classes = H_->Plugin_.GetTabClasses ();
		QStringList described;
		for (const auto& tc : classes)
		{
			// Each class is flattened into one string, so a mismatch shows all of its fields at
			// once; comparing the lists checks the order of the classes too.
			described << QString::fromLatin1 (tc.TabClass_) + "|" + tc.VisibleName_ + "|" + tc.Description_ + "|" +
					QString::number (tc.Priority_) + "|" + QString::number (tc.Features_);
			QCOMPARE (tc.Icon_.cacheKey (), H_->Plugin_.GetIcon ().cacheKey ());
		}
		QCOMPARE (described, (QStringList {
				Id + "_home|Own timeline|Own Twitter timeline|2|1",
				Id + "_user|User timeline|Arbitrary Twitter user timeline|2|0",
				Id + "_search|Search timeline|Search result timeline|2|0",
				Id + "_favorites|Favorite twits|Favorite statuses timeline|2|0" }));
	}

	void openHome ()
	{
		H_->Plugin_.TabOpenRequested (Id + "_home");
		// The order matters as well: the tab has to be added before its icon is changed and it is
		// raised.
		QCOMPARE (H_->Signals_, (QStringList { "addNewTab Own timeline", "changeTabIcon", "raiseTab" }));
		const auto page = H_->LastPage ();
		QVERIFY (page);
		// The page comes without a parent; whoever receives the tab places it.
		QVERIFY (!page->parent ());
		QCOMPARE (page->GetOwnerPlugin (), &H_->Plugin_);
		QCOMPARE (page->GetTabClassInfo ().TabClass_, Id + "_home");
		QVERIFY (page->GetToolBar ());
		QCOMPARE (page->GetToolBar ()->actions ().size (), 1);
		QVERIFY (page->GetTabMenuActions ().isEmpty ());
		QVERIFY (page->GetWindowMenus ().isEmpty ());

		// A page that closes itself is removed by the core.
		page->Remove ();
		QCOMPARE (H_->Signals_.last (), QString { "removeTab" });
	}

	void unknownClass_data ()
	{
		QTest::addColumn<QByteArray> ("tabClass");

		QTest::newRow ("another plug-in's") << QByteArray { "org.Velnor.Other_home" };
		// The class has to match as a whole; a beginning of a known one is not enough.
		QTest::newRow ("a prefix of home") << Id + "_hom";
		// This class and the favourites are listed by GetTabClasses(), but a bare request for them
		// is refused like a foreign class.
		QTest::newRow ("user, opened only with parameters") << Id + "_user";
		QTest::newRow ("favourites") << Id + "_favorites";
	}

	void unknownClass ()
	{
		QFETCH (QByteArray, tabClass);

		WarningRecorder recorder;
		H_->Plugin_.TabOpenRequested (tabClass);
		QVERIFY (WarningRecorder::Has ("unknown tab class"));
		QVERIFY (WarningRecorder::Has (QString::fromLatin1 (tabClass)));
		QVERIFY (H_->Signals_.isEmpty ());
	}

	// The two calls differ only in the title: without one, no tab signal is emitted. The signal
	// then carries the visible name of the class, not the title "User bob".
	void openTimeline ()
	{
		KQOAuthParameters params;
		params.insert ("screen_name", "bob");
		H_->Plugin_.OpenTimeline (H_->Plugin_.UserTC_, {}, FMUserTimeline, params);
		QVERIFY (H_->Signals_.isEmpty ());
		H_->Plugin_.OpenTimeline (H_->Plugin_.UserTC_, "User bob", FMUserTimeline, params);
		QCOMPARE (H_->Signals_, (QStringList { "addNewTab User timeline", "changeTabIcon", "raiseTab" }));
	}

	// "opened" holds the class suffixes in the order of opening, "params" what each opened page
	// writes back, and "unknown" how many entries are refused with a warning.
	void recoverTabs_data ()
	{
		QTest::addColumn<QList<QByteArray>> ("entries");
		QTest::addColumn<QStringList> ("opened");
		QTest::addColumn<ParamsList> ("params");
		QTest::addColumn<int> ("unknown");

		using Params = ParamsList;
		// One page without parameters, unlike an empty Params, which stands for no page at all.
		const QMap<QString, QString> none;
		QTest::newRow ("none") << QList<QByteArray> {} << QStringList {} << Params {} << 0;
		// The home timeline takes no parameters: the stored pair is dropped and does not come back
		// in the page's own data.
		QTest::newRow ("home") << QList<QByteArray> { Data (Id + "_home", { "x", "y" }) }
				<< QStringList { "_home" } << Params { none } << 0;
		QTest::newRow ("user") << QList<QByteArray> { Data (Id + "_user", { "screen_name", "bob" }) }
				<< QStringList { "_user" } << Params { { { "screen_name", "bob" } } } << 0;
		QTest::newRow ("search") << QList<QByteArray> { Data (Id + "_search", { "q", "#qt" }) }
				<< QStringList { "_search" } << Params { { { "q", "#qt" } } } << 0;
		QTest::newRow ("favourites") << QList<QByteArray> { Data (Id + "_favorites", { "screen_name", "bob" }) }
				<< QStringList { "_favorites" } << Params { { { "screen_name", "bob" } } } << 0;
		QTest::newRow ("own favourites") << QList<QByteArray> { Data (Id + "_favorites", {}) }
				<< QStringList { "_favorites" } << Params { none } << 0;
		// A refused entry does not stop the ones after it.
		QTest::newRow ("unknown, then search") << QList<QByteArray> { Data ("org.Velnor.Other_tab", {}), Data (Id + "_search", { "q", "a" }) }
				<< QStringList { "_search" } << Params { { { "q", "a" } } } << 1;
		QTest::newRow ("empty data") << QList<QByteArray> { QByteArray {} } << QStringList {} << Params {} << 1;
		QTest::newRow ("garbage") << QList<QByteArray> { QByteArray { "\xff\xff\xff\xf0garbage" } } << QStringList {} << Params {} << 1;

		// A map that ends early opens with no parameters.
		auto cut = Data (Id + "_search", { "q", "a long query" });
		// The cut falls inside the stored map. The expected parameters are empty, so the pair is
		// dropped as a whole instead of coming back with a shortened query.
		cut.chop (4);
		QTest::newRow ("cut map") << QList<QByteArray> { cut } << QStringList { "_search" } << Params { none } << 0;
		// The data of an empty map ends in its four-byte count. The count is replaced by
		// 0x7fffffff, promising 2,147,483,647 entries with none behind it; reading must stop at
		// the end of the data.
		auto counted = Data (Id + "_user", {});
		counted.chop (4);
		{
			// The block ends the stream before the array is used in the row.
			QDataStream out { &counted, QIODevice::Append };
			out << quint32 { 0x7fffffff };
		}
		QTest::newRow ("count beyond the data") << QList<QByteArray> { counted } << QStringList { "_user" } << Params { none } << 0;
		QTest::newRow ("all four") << QList<QByteArray> {
					Data (Id + "_home", {}), Data (Id + "_user", { "screen_name", "u" }),
					Data (Id + "_search", { "q", "s" }), Data (Id + "_favorites", { "screen_name", "f" }) }
				<< QStringList { "_home", "_user", "_search", "_favorites" }
				<< Params { none, { { "screen_name", "u" } }, { { "q", "s" } }, { { "screen_name", "f" } } } << 0;
	}

	void recoverTabs ()
	{
		QFETCH (QList<QByteArray>, entries);
		QFETCH (QStringList, opened);
		QFETCH (ParamsList, params);
		QFETCH (int, unknown);

		QList<TabRecoverInfo> infos;
		for (const auto& data : entries)
			infos.append ({ data, {} });
		WarningRecorder recorder;
		H_->Plugin_.RecoverTabs (infos);
		QCOMPARE (WarningRecorder::Warnings ().filter ("unknown context").size (), unknown);

		QStringList classes;
		ParamsList got;
		for (const auto& tab : H_->Tabs_)
		{
			// The parameters are read back from the page, not from the entry it was opened with,
			// so the row checks both directions of the recover data.
			const auto page = qobject_cast<TwitterPage*> (tab.data ());
			classes << QString::fromLatin1 (page->GetTabClassInfo ().TabClass_.mid (Id.size ()));
			got << ReadRecoverData (page->GetTabRecoverData ()).Params_;
		}
		QCOMPARE (classes, opened);
		QCOMPARE (got, params);
	}

	// What a page writes opens a page of the same class with the same parameters.
	void cloneByRecoverData ()
	{
		KQOAuthParameters params;
		params.insert ("q", "#x y");
		H_->Plugin_.OpenTimeline (H_->Plugin_.SearchTC_, "Search #x y", FMSearchResult, params);
		// Taken before the second tab opens, as LastPage() then returns the clone. Equal bytes at
		// the end mean that a clone can be cloned again.
		const auto& data = H_->LastPage ()->GetTabRecoverData ();
		H_->Plugin_.RecoverTabs ({ { data, {} } });
		QCOMPARE (H_->Tabs_.size (), 2);
		QCOMPARE (H_->LastPage ()->GetTabRecoverData (), data);
	}
};

QTEST_MAIN (PluginTest)
#include "plugintest.moc"
