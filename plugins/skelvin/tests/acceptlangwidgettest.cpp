// The accepted-languages page: defaults, accept and cancel, adding with the fallback question.
#include <QtTest>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <plugins/skelvin/acceptlangwidget.h>
#include <plugins/skelvin/plugin.h>
#include <plugins/skelvin/xmlsettingsmanager.h>
#include <tests/support/modalanswerer.h>
#include <xsd/xmlsettingsdialog.h>

using namespace Velnor;
using namespace Velnor::Skelvin;

namespace
{
	constexpr int German = QLocale::German;
	constexpr int Germany = QLocale::Germany;
	constexpr int Austria = QLocale::Austria;

	// A page on its own settings manager, driven through its child widgets, which are found by
	// object name. The settings come first because the widget takes a reference to them: they are
	// built before it and destroyed after it.
	struct Page
	{
		std::unique_ptr<XmlSettingsManager> Settings_ = std::make_unique<XmlSettingsManager> ();
		std::unique_ptr<AcceptLangWidget> Widget_ = std::make_unique<AcceptLangWidget> (*Settings_);

		template<typename T>
		T* Child (const char *name) const
		{
			return Widget_->findChild<T*> (name);
		}

		void Choose (int language, int country, double quality) const
		{
			// As a user sees it: the choices are there once the page is shown.
			Widget_->show ();
			// The countries on offer are those of a language, so the language is set first.
			const auto languages = Child<QComboBox> ("Language_");
			languages->setCurrentIndex (languages->findData (language));
			const auto countries = Child<QComboBox> ("Country_");
			countries->setCurrentIndex (countries->findData (country));
			Child<QDoubleSpinBox> ("Q_")->setValue (quality);
		}

		void Click (const char *button) const
		{
			QTest::mouseClick (Child<QPushButton> (button), Qt::LeftButton);
		}

		void Select (int row) const
		{
			const auto tree = Child<QTreeView> ("LangsTree_");
			tree->setCurrentIndex (tree->model ()->index (row, 0));
		}

		// Reads what the tree shows, accepted or not, through the role that LocalesModel calls
		// EntryRole.
		LocaleEntries_t Table () const
		{
			LocaleEntries_t result;
			const auto model = Child<QTreeView> ("LangsTree_")->model ();
			for (int i = 0; i < model->rowCount (); ++i)
				result << model->index (i, 0).data (Qt::UserRole + 1).value<LocaleEntry> ();
			return result;
		}

		// Reads the list from the settings; comparing it with Table tells a mere edit from a saved
		// change.
		LocaleEntries_t Stored () const
		{
			return Settings_->property ("LocaleEntries").value<LocaleEntries_t> ();
		}
	};

	// Entries are compared as text because their own comparison ignores the quality; German,
	// Germany at 0.9 reads "42/82/0.9".
	QString Describe (const LocaleEntries_t& entries)
	{
		QStringList result;
		for (const auto& entry : entries)
			result << QString { "%1/%2/%3" }.arg (entry.Language_).arg (entry.Country_).arg (entry.Quality_);
		return result.join (' ');
	}

	// Answers the fallback question and tells whether it was asked.
	class QuestionAnswerer
	{
		bool Asked_ = false;
		QPointer<QTimer> Timer_;
	public:
		// Must be made before the click that opens the question, because the answer has to be
		// waiting when the modal box appears.
		explicit QuestionAnswerer (QMessageBox::StandardButton answer)
		{
			Timer_ = TestSupport::AnswerNextModal ([this, answer] (QWidget *modal)
					{
						const auto box = qobject_cast<QMessageBox*> (modal);
						QVERIFY (box);
						QCOMPARE (box->windowTitle (), QString { "Velnor" });
						QVERIFY (box->text ().contains ("fallback"));
						Asked_ = true;
						box->button (answer)->click ();
					});
		}

		// Ends the wait when no question came, so that a later dialog is not answered by mistake.
		// A timer that is already gone has left the QPointer null, and deleting null does nothing.
		~QuestionAnswerer ()
		{
			delete Timer_;
		}

		bool Asked () const
		{
			return Asked_;
		}
	};

	// Writes through a manager of its own, gone before the page under test is built, so the page
	// has to read the list from the store.
	void Plant (const LocaleEntries_t& entries)
	{
		XmlSettingsManager settings;
		settings.setProperty ("LocaleEntries", QVariant::fromValue (entries));
	}
}

class AcceptLangWidgetTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		RegisterLocaleEntryTypes ();
		// Fixes the locale that a fresh store starts from, whatever the machine's own is.
		QLocale::setDefault (QLocale { QLocale::German, QLocale::Germany });
	}

	void init ()
	{
		// Runs before each test and each data row, so a list left by one cannot change what the
		// next one loads.
		QSettings { "Morvane", Util::NamedSettingsManager::GetStoreName ("Skelvin") }.clear ();
	}

	void freshStoreTakesTheDefaultLocale_data ()
	{
		QTest::addColumn<QLocale> ("locale");
		QTest::addColumn<QString> ("header");
		QTest::addColumn<QString> ("stored");

		// The locale itself comes first at quality 1, then its language with country 0 at 0.9.
		QTest::newRow ("German (Germany)") << QLocale { QLocale::German, QLocale::Germany }
				<< "de-DE;q=1, de;q=0.9" << "42/82/1 42/0/0.9";
		// LANG=C.UTF-8 or POSIX: English (United States), as Qt's C locale behaves.
		QTest::newRow ("C") << QLocale::c () << "en-US;q=1, en;q=0.9" << "31/225/1 31/0/0.9";
		QTest::newRow ("POSIX") << QLocale { "POSIX" } << "en-US;q=1, en;q=0.9" << "31/225/1 31/0/0.9";
		QTest::newRow ("Filipino (Philippines)") << QLocale { QLocale::Filipino, QLocale::Philippines }
				<< "fil-PH;q=1, fil;q=0.9" << "166/170/1 166/0/0.9";
	}

	void freshStoreTakesTheDefaultLocale ()
	{
		QFETCH (QLocale, locale);
		QFETCH (QString, header);
		QFETCH (QString, stored);

		QLocale::setDefault (locale);
		// A failed QCOMPARE returns from the test at once; the guard still puts the German default
		// back.
		const auto restore = qScopeGuard ([] { QLocale::setDefault (QLocale { QLocale::German, QLocale::Germany }); });
		{
			Page page;
			QCOMPARE (page.Widget_->GetLocaleString (), header);
			QCOMPARE (Describe (page.Stored ()), stored);
			QCOMPARE (Describe (page.Table ()), stored);
		}
		// Stored at once: a new manager reads it from the store.
		QCOMPARE (Describe (Page {}.Stored ()), stored);
	}

	// The choices are made when the page is first shown; the header value is there before.
	void choicesMadeWhenShown ()
	{
		Plant ({ { German, Austria, 1 } });
		Page page;
		const auto languages = page.Child<QComboBox> ("Language_");
		const auto countries = page.Child<QComboBox> ("Country_");
		// Empty until the page is shown, yet the header below is complete, so it cannot depend on
		// the boxes.
		QCOMPARE (languages->count (), 0);
		QCOMPARE (countries->count (), 0);
		QCOMPARE (page.Widget_->GetLocaleString (), QString { "de-AT;q=1" });

		page.Widget_->show ();
		QVERIFY (languages->count () > 100);
		QVERIFY (languages->findData (German) >= 0);
		QVERIFY (countries->count () > 0);
		// Showing the page again must not append the choices a second time.
		const auto count = languages->count ();
		page.Widget_->hide ();
		page.Widget_->show ();
		QCOMPARE (languages->count (), count);
	}

	void emptyListStaysEmpty ()
	{
		{
			Page page;
			// Row 0 is removed twice: after the first removal the second entry has moved up to it.
			page.Select (0);
			page.Click ("Remove_");
			page.Select (0);
			page.Click ("Remove_");
			QVERIFY (page.Table ().isEmpty ());
			QCOMPARE (page.Widget_->GetLocaleString (), QString { "de-DE;q=1, de;q=0.9" });
			page.Widget_->accept ();
			QCOMPARE (page.Widget_->GetLocaleString (), QString {});
		}

		// A saved empty list is not a fresh store: the default locale's entries must not come
		// back.
		Page restarted;
		QVERIFY (restarted.Table ().isEmpty ());
		QVERIFY (restarted.Stored ().isEmpty ());
		QCOMPARE (restarted.Widget_->GetLocaleString (), QString {});
	}

	void cancelRestoresTheTable ()
	{
		Plant ({ { German, Germany, 1 }, { German, 0, 0.9 }, { QLocale::English, 0, 0.5 } });
		Page page;
		const auto before = Describe (page.Table ());
		const auto header = page.Widget_->GetLocaleString ();
		QCOMPARE (header, QString { "de-DE;q=1, de;q=0.9, en;q=0.5" });

		// Moves English above plain German, giving de-DE, en, de; removing row 0 then leaves en,
		// de.
		page.Select (2);
		page.Click ("MoveUp_");
		page.Select (0);
		page.Click ("Remove_");
		{
			QuestionAnswerer answerer { QMessageBox::No };
			page.Choose (QLocale::French, QLocale::France, 0.3);
			page.Click ("Add_");
		}
		QVERIFY (Describe (page.Table ()) != before);
		// The header still follows the accepted list, not the edited table.
		QCOMPARE (page.Widget_->GetLocaleString (), header);

		page.Widget_->reject ();
		QCOMPARE (Describe (page.Table ()), before);
		QCOMPARE (page.Widget_->GetLocaleString (), header);
		QCOMPARE (Describe (page.Stored ()), before);
	}

	void adding_data ()
	{
		QTest::addColumn<LocaleEntries_t> ("stored");
		QTest::addColumn<int> ("country");
		QTest::addColumn<bool> ("yes");
		QTest::addColumn<bool> ("asked");
		QTest::addColumn<QString> ("table");

		// A listed pair is not added twice and keeps its quality of 1. The question comes when a
		// country is chosen and the language has no entry with country 0; Yes then appends one
		// with the chosen quality, 0.5.
		const LocaleEntries_t germany { { German, Germany, 1 } };
		const LocaleEntries_t both { { German, Germany, 1 }, { German, 0, 0.9 } };
		QTest::newRow ("a listed pair, no fallback") << germany << Germany << false << true << "42/82/1";
		QTest::newRow ("a listed pair, fallback added") << germany << Germany << true << true << "42/82/1 42/0/0.5";
		QTest::newRow ("a listed pair with its fallback") << both << Germany << false << false << "42/82/1 42/0/0.9";
		QTest::newRow ("Austria, fallback added") << germany << Austria << true << true << "42/82/1 42/14/0.5 42/0/0.5";
		QTest::newRow ("Austria, no fallback") << germany << Austria << false << true << "42/82/1 42/14/0.5";
		QTest::newRow ("Austria with the fallback") << both << Austria << false << false << "42/82/1 42/0/0.9 42/14/0.5";
		QTest::newRow ("the fallback itself") << germany << 0 << false << false << "42/82/1 42/0/0.5";
	}

	void adding ()
	{
		QFETCH (LocaleEntries_t, stored);
		QFETCH (int, country);
		QFETCH (bool, yes);
		QFETCH (bool, asked);
		QFETCH (QString, table);

		// The expected tables spell Austria as 14.
		QCOMPARE (Austria, 14);
		Plant (stored);
		Page page;
		QuestionAnswerer answerer { yes ? QMessageBox::Yes : QMessageBox::No };
		page.Choose (German, country, 0.5);
		page.Click ("Add_");
		QCOMPARE (answerer.Asked (), asked);
		QCOMPARE (Describe (page.Table ()), table);
		// Nothing is accepted yet.
		QCOMPARE (Describe (page.Stored ()), Describe (stored));
	}

	void unreadableStoreGivesAnEmptyList ()
	{
		{
			XmlSettingsManager settings;
			// The string does not convert to a list of entries. A value is present, though, so the
			// defaults for a fresh store are not used either.
			settings.setProperty ("LocaleEntries", "not a list");
		}
		Page page;
		QVERIFY (page.Table ().isEmpty ());
		QCOMPARE (page.Widget_->GetLocaleString (), QString {});
	}

	void descriptionWithoutThePageFails ()
	{
		Plugin plugin;
		// InitSettings stores the widget in its last statement, so an exception on the way leaves
		// the pointer null.
		QVERIFY_EXCEPTION_THROWN (plugin.InitSettings (QFINDTESTDATA ("data/withoutpage.xml")), std::runtime_error);
		QVERIFY (!plugin.GetAcceptLangWidget ());
	}
};

QTEST_MAIN (AcceptLangWidgetTest)
#include "acceptlangwidgettest.moc"
