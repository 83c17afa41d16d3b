/*
 * Runs StartupWizard over fake plug-ins and checks which pages it takes, the order in which Next
 * visits them, the question and the choice about advanced pages, and when acceptance and restart
 * are reported. The pages write to a shared Log when the wizard's acceptance reaches them. Each
 * wizard is made on the heap, shows itself if it has pages and is deleted through the event loop,
 * so tests call Flush() at the end and may watch it with a QPointer. The question opens inside the
 * constructor, so its answer must be set up beforehand.
 */
#include <QtTest>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QWizardPage>
#include <interfaces/istartupwizard.h>
#include <tests/support/lookat.h>
#include <tests/support/modalanswerer.h>
#include <windows/startupwizard.h>
#include <windows/wizardtypechoicepage.h>

using namespace Velnor;

// Needed for a test data column of this type.
Q_DECLARE_METATYPE (QMessageBox::StandardButton)

namespace
{
	// Shared by the pages of all plug-ins; init() clears it before every test.
	QStringList Log;

	// Marks a page that gets no "WizardType" property at all, unlike 0, which sets one. Both count
	// as basic.
	const int NoType = -1;

	// Like plug-in pages do, it connects to the wizard's acceptance once, when first shown.
	class LoggingPage : public QWizardPage
	{
		// A page is initialized again whenever Next enters it after Back. Without this flag it
		// would connect once more and log the same acceptance several times.
		bool Connected_ = false;
	public:
		bool AsksRestart_ = false;

		void initializePage () override
		{
			if (Connected_)
				return;
			Connected_ = true;
			// This can't be done in the constructor, where the page has no wizard yet.
			connect (wizard (), &QWizard::accepted, this, [this] { Log << title () + ":accepted"; });
		}

		// Runs on Next and Finish but not on Cancel, so a cancelled wizard never gets the restart
		// request from here.
		bool validatePage () override
		{
			if (AsksRestart_)
				wizard ()->setProperty ("NeedsRestart", true);
			return true;
		}
	};

	class WizardPlugin : public QObject
					   , public IStartupWizard
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IStartupWizard)

		const QString Name_;
		const QList<int> Types_;
	public:
		bool AsksRestart_ = false;

		WizardPlugin (const QString& name, const QList<int>& types)
		: Name_ { name }
		, Types_ { types }
		{
		}

		// Makes new pages on every call and leaves them to the caller.
		QList<QWizardPage*> GetWizardPages () const override
		{
			QList<QWizardPage*> result;
			for (const auto type : Types_)
			{
				const auto page = new LoggingPage;
				// The list holds only the earlier pages at this point, so plug-in "A" names its
				// first page "A1" and its second "A2".
				page->setTitle (Name_ + QString::number (result.size () + 1));
				if (type != NoType)
					page->setProperty ("WizardType", type);
				// The flag is copied as the page is made, so a test must set it on the plug-in
				// before it creates the wizard.
				page->AsksRestart_ = AsksRestart_;
				result << page;
			}
			return result;
		}
	};

	// Stands in for a turn of the event loop. The first call delivers queued calls; deferred
	// deletions are named in a second one because, outside a running loop, the general call holds
	// them back.
	void Flush ()
	{
		QCoreApplication::sendPostedEvents ();
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
	}

	// Call this before the box opens, since the box blocks the code that shows it. The string
	// behind the pointer gets "title|text" and must live until then.
	void AnswerQuestion (QMessageBox::StandardButton answer, QString *text = nullptr)
	{
		TestSupport::AnswerNextModal ([answer, text] (QWidget *modal)
				{
					const auto box = qobject_cast<QMessageBox*> (modal);
					QVERIFY (box);
					if (text)
						*text = box->windowTitle () + "|" + box->text ();
					box->button (answer)->click ();
				});
	}

	QStringList Titles (QWizard& wizard)
	{
		QStringList result;
		for (const auto id : wizard.pageIds ())
			result << wizard.page (id)->title ();
		return result;
	}

	// The titles of the pages the Next button leads through from the start.
	QStringList Walk (QWizard& wizard)
	{
		// Begins at the current page, so a test that walks twice goes back first. The wizard is
		// left on its last page, where Finish can be clicked.
		QStringList result { wizard.currentPage ()->title () };
		while (wizard.nextId () != -1)
		{
			wizard.next ();
			result << wizard.currentPage ()->title ();
		}
		return result;
	}

	// Finds the radio button by object name, so the wizard must have the choice page.
	void Choose (QWizard& wizard, const char *button)
	{
		wizard.findChild<QRadioButton*> (button)->click ();
	}

}

class StartupWizardTest : public QObject
{
	Q_OBJECT

	int Restarts_ = 0;

	// Counts the calls instead of restarting anything.
	std::function<void ()> Restart ()
	{
		return [this] { ++Restarts_; };
	}
private slots:
	void init ()
	{
		Log.clear ();
		Restarts_ = 0;
	}

	void noPagesNoWindow_data ()
	{
		QTest::addColumn<bool> ("withPlugin");
		QTest::newRow ("no wizard plug-in") << false;
		QTest::newRow ("a plug-in without pages") << true;
	}

	void noPagesNoWindow ()
	{
		QFETCH (bool, withPlugin);
		WizardPlugin plugin { "P", {} };
		// An object that is no wizard plug-in has to be passed over.
		QObject other;
		QObjectList plugins { &other };
		if (withPlugin)
			plugins << &plugin;

		QPointer<StartupWizard> wizard = new StartupWizard { plugins, Restart (), nullptr };
		QVERIFY (!wizard->isVisible ());
		// With no pages the wizard is never shown, but it still has to delete itself.
		Flush ();
		QVERIFY (!wizard);
	}

	// Pages without a type: in plug-in order, numbered from 1, no question and no choice.
	void basicPages ()
	{
		WizardPlugin a { "A", { NoType, 0 } };
		WizardPlugin b { "B", { NoType } };
		const auto wizard = new StartupWizard { { &a, &b }, Restart (), nullptr };
		QVERIFY (wizard->isVisible ());
		QCOMPARE (wizard->windowTitle (), QString { "Startup wizard" });
		QCOMPARE (wizard->pageIds (), (QList<int> { 1, 2, 3 }));
		QCOMPARE (Titles (*wizard), (QStringList { "A1", "A2", "B1" }));
		for (const auto id : wizard->pageIds ())
			QCOMPARE (wizard->page (id)->property ("PageID").toInt (), id);
		QCOMPARE (Walk (*wizard), (QStringList { "A1", "A2", "B1" }));
		wizard->reject ();
		Flush ();
	}

	void advancedOnly_data ()
	{
		QTest::addColumn<QMessageBox::StandardButton> ("answer");
		QTest::addColumn<QList<int>> ("ids");
		QTest::addColumn<QStringList> ("walk");

		// After "yes" there is no choice page, so id 0 is missing and both pages are walked.
		QTest::newRow ("yes") << QMessageBox::Yes << QList<int> { 1, 2 } << QStringList { "A1", "A2" };
		// Kept at "Basic setup", the choice page is the only one.
		QTest::newRow ("no") << QMessageBox::No << QList<int> { 0, 1, 2 } << QStringList { "Select wizard type" };
	}

	void advancedOnly ()
	{
		QFETCH (QMessageBox::StandardButton, answer);
		QFETCH (QList<int>, ids);
		QFETCH (QStringList, walk);

		WizardPlugin a { "A", { 1, 1 } };
		QString question;
		// Set up first, because the constructor below asks and waits for the answer.
		AnswerQuestion (answer, &question);
		const auto wizard = new StartupWizard { { &a }, Restart (), nullptr };
		QCOMPARE (question, QString { "Velnor|Would you like to set advanced options?" });
		QCOMPARE (wizard->pageIds (), ids);
		QCOMPARE (Walk (*wizard), walk);
		wizard->reject ();
		Flush ();
	}

	// With basic and advanced pages the user chooses; a page of type 2 is never reached.
	void typeChoice_data ()
	{
		QTest::addColumn<QStringList> ("choices");
		QTest::addColumn<QStringList> ("walk");

		QTest::addColumn<int> ("wizardType");

		const QStringList basic { "Select wizard type", "A1", "B2" };
		// Before any choice the property reads 1 while the basic pages are shown.
		QTest::newRow ("no choice") << QStringList {} << basic << 1;
		QTest::newRow ("advanced") << QStringList { "AdvancedSetup_" }
				<< QStringList { "Select wizard type", "A1", "A2", "B1", "B2" } << 1;
		// Going back to basic sets the property to 0, while the same pages without any click leave
		// it at 1.
		QTest::newRow ("back to basic") << QStringList { "AdvancedSetup_", "BasicSetup_" } << basic << 0;
	}

	void typeChoice ()
	{
		QFETCH (QStringList, choices);
		QFETCH (QStringList, walk);
		QFETCH (int, wizardType);

		// A1 and B2 are basic, A2 and B1 advanced, and B3 has type 2. Basic therefore walks A1, B2
		// and advanced A1, A2, B1, B2, each after the choice page.
		WizardPlugin a { "A", { 0, 1 } };
		WizardPlugin b { "B", { 1, NoType, 2 } };
		const auto wizard = new StartupWizard { { &a, &b }, Restart (), nullptr };
		QVERIFY (qobject_cast<WizardTypeChoicePage*> (wizard->page (0)));
		QCOMPARE (wizard->startId (), 0);
		QVERIFY (wizard->findChild<QRadioButton*> ("BasicSetup_")->isChecked ());

		for (const auto& choice : choices)
			Choose (*wizard, qPrintable (choice));
		TestSupport::LookAt (wizard);
		QCOMPARE (wizard->property ("WizardType").toInt (), wizardType);
		QCOMPARE (Walk (*wizard), walk);
		wizard->reject ();
		Flush ();
	}

	// Pages visited by the end get the acceptance, also when an earlier basic pass skipped them.
	void acceptedReachesVisitedPages_data ()
	{
		QTest::addColumn<bool> ("advancedAtLast");
		QTest::addColumn<QStringList> ("accepted");

		// A2 connected to the acceptance in the first pass, yet it must stay out of the log: the
		// connection alone is not enough when the last pass skips the page.
		QTest::newRow ("basic at last") << false << QStringList { "A1:accepted" };
		QTest::newRow ("advanced at last") << true << QStringList { "A1:accepted", "A2:accepted" };
	}

	void acceptedReachesVisitedPages ()
	{
		QFETCH (bool, advancedAtLast);
		QFETCH (QStringList, accepted);

		WizardPlugin a { "A", { 0, 1 } };
		QPointer<StartupWizard> wizard = new StartupWizard { { &a }, Restart (), nullptr };

		// Advanced first: both pages are shown once.
		Choose (*wizard, "AdvancedSetup_");
		QCOMPARE (Walk (*wizard), (QStringList { "Select wizard type", "A1", "A2" }));
		// One step from A2 to A1, another to the choice page. After the basic walk, which ends at
		// A1, a single step does.
		wizard->back ();
		wizard->back ();

		// Then basic, which skips the advanced page.
		Choose (*wizard, "BasicSetup_");
		QCOMPARE (Walk (*wizard), (QStringList { "Select wizard type", "A1" }));

		if (advancedAtLast)
		{
			wizard->back ();
			Choose (*wizard, "AdvancedSetup_");
			QCOMPARE (Walk (*wizard), (QStringList { "Select wizard type", "A1", "A2" }));
		}

		wizard->button (QWizard::FinishButton)->click ();
		QCOMPARE (Log, accepted);
		Flush ();
		QVERIFY (!wizard);
		QCOMPARE (Restarts_, 0);
	}

	void needsRestart_data ()
	{
		QTest::addColumn<bool> ("accept");
		QTest::addColumn<int> ("restarts");

		QTest::newRow ("accepted") << true << 1;
		QTest::newRow ("cancelled") << false << 0;
	}

	void needsRestart ()
	{
		QFETCH (bool, accept);
		QFETCH (int, restarts);

		WizardPlugin a { "A", { 0 } };
		a.AsksRestart_ = true;
		QPointer<StartupWizard> wizard = new StartupWizard { { &a }, Restart (), nullptr };
		// The only page is both first and last, so Finish works at once.
		if (accept)
			wizard->button (QWizard::FinishButton)->click ();
		else
			wizard->button (QWizard::CancelButton)->click ();
		// The wizard can still be read here because its deletion is only queued.
		QCOMPARE (wizard->property ("NeedsRestart").toBool (), accept);
		// The restart and the deletion wait for the event loop.
		QCOMPARE (Restarts_, 0);
		Flush ();
		QCOMPARE (Restarts_, restarts);
		QVERIFY (!wizard);
	}
};

QTEST_MAIN (StartupWizardTest)
#include "startupwizardtest.moc"
