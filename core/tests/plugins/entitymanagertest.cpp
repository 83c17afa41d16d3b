/*
 * Checks how an entity travels from the core to plug-ins: who is asked, in what order candidates
 * come, when the user has to choose, and when the system opener is used. Six fake routers get
 * scripted answers through Reset, a test calls the entity manager or the core, and the routers and
 * the recording opener show where the entity went. The routers, settings and Core are shared by
 * all test functions, so their order counts: the first needs plug-ins that are not yet
 * initialised, and the last releases the core.
 */
#include <QtTest>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <core.h>
#include <entities/entitymanager.h>
#include <entities/externalhandler.h>
#include <entities/handlerchoicedialog.h>
#include <shell/xmlsettingsmanager.h>
#include <util/sll/slotclosure.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/core/fakeroutingdownloader.h>
#include <tests/support/core/fakeroutinghandler.h>
#include <tests/support/modalanswerer.h>

using namespace Velnor;
using Velnor::TestSupport::FakeRoutingPlugin;
using Velnor::TestSupport::FakeRoutingDownloader;
using Velnor::TestSupport::FakeRoutingHandler;

namespace
{
	/** A plug-in root object that asks the core through its signals.
	 */
	class Asker : public QObject
	{
		Q_OBJECT
	public:
		// The answer comes back through a pointer to a local, so the receiver has to run before
		// emit returns. With no receiver the result stays false.
		bool Ask (const Entity& e)
		{
			bool could = false;
			emit couldHandle (e, &could);
			return could;
		}

		// Works like Ask with two output pointers; an id of 0 and a null provider mean that nobody
		// took the entity.
		QPair<int, QObject*> Delegate (const Entity& e)
		{
			int id = 0;
			QObject *provider = nullptr;
			emit delegateEntity (e, &id, &provider);
			return { id, provider };
		}

		void Send (const Entity& e)
		{
			emit gotEntity (e);
		}
	signals:
		void couldHandle (const Velnor::Entity&, bool*);
		void gotEntity (const Velnor::Entity&);
		void delegateEntity (const Velnor::Entity&, int*, QObject**);
	};

	// Stands in for the system opener and notes the URLs, so the fallback can be checked without
	// launching anything.
	class RecordingHandler : public ExternalHandler
	{
	public:
		QList<QUrl> Opened_;

		void OpenUrl (const QUrl& url) override
		{
			Opened_ << url;
		}
	};

	// Builds a new manager on each call, so the plug-in manager pointer is the current one,
	// including null after the core's release.
	EntityManager Em ()
	{
		auto& core = Core::Instance ();
		return { core.GetPluginManager (), [&core] { return core.IsShuttingDown (); } };
	}

	// Turns a table cell into a router's answer: "1000" gives priority 1000, and "600!" gives 600
	// with the flag that drops lower priorities. An empty cell gives the default result, meaning
	// the router does not want the entity.
	HandleTestResult ParseAnswer (const QString& text)
	{
		if (text.isEmpty ())
			return {};
		const bool drop = text.endsWith ('!');
		return { QString { text }.remove ('!').toInt (), drop };
	}
}

class EntityManagerTest : public QObject
{
	Q_OBJECT

	QList<FakeRoutingPlugin*> Routers_;
	// Shared with ExternalHandler through Replace, so the test can read what was opened.
	std::shared_ptr<RecordingHandler> External_ = std::make_shared<RecordingHandler> ();

	// Finds a router by its id, or returns null if there is none.
	FakeRoutingPlugin* Router (const QString& id) const
	{
		for (const auto router : Routers_)
			if (router->GetUniqueID () == id.toUtf8 ())
				return router;
		return nullptr;
	}

	// Keeps the order of the objects, so comparing with the result also checks how candidates are
	// sorted.
	QStringList Ids (const QObjectList& objects) const
	{
		QStringList result;
		for (const auto object : objects)
			result << QString::fromUtf8 (qobject_cast<IInfo*> (object)->GetUniqueID ());
		return result;
	}

	// Lists routers in registration order, not in the order of delivery, and names a router once
	// however many entities it got.
	QStringList Receivers () const
	{
		QStringList result;
		for (const auto router : Routers_)
			if (!router->Received_.isEmpty ())
				result << QString::fromUtf8 (router->GetUniqueID ());
		return result;
	}

	// Answers go by position: d1, d2, d3, h1, h2, h3. QStringList::value yields an empty string
	// past the end, so a short list leaves the remaining routers uninterested.
	void Reset (const QStringList& answers = {})
	{
		for (int i = 0; i < Routers_.size (); ++i)
			Routers_ [i]->Reset (ParseAnswer (answers.value (i)));
		External_->Opened_.clear ();
	}

	static void SetSettings (bool dontAskSingle, bool fallback)
	{
		XmlSettingsManager::Instance ().setProperty ("DontAskWhenSingle", dontAskSingle);
		XmlSettingsManager::Instance ().setProperty ("FallbackExternalHandlers", fallback);
	}

	/** Answers the handler choice dialog: an empty choice cancels it.
	 */
	static QPointer<QTimer> AnswerDialog (const QString& choice, bool *shown)
	{
		return TestSupport::AnswerNextModal ([choice, shown] (QWidget *modal)
				{
					*shown = true;
					const auto dialog = qobject_cast<HandlerChoiceDialog*> (modal);
					QVERIFY (dialog);
					if (choice.isEmpty ())
					{
						dialog->reject ();
						return;
					}
					// If no button carries the chosen id, the dialog's default selection is what
					// gets accepted.
					for (const auto button : dialog->findChildren<QRadioButton*> ())
						if (button->property ("PluginID").toByteArray () == choice.toUtf8 ())
							button->setChecked (true);
					dialog->findChild<QDialogButtonBox*> ()->button (QDialogButtonBox::Ok)->click ();
				});
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		// Must precede the first routing, so that no test reaches the real system opener.
		ExternalHandler::Replace (External_);

		// Downloaders first, then handlers: the positions in the answer lists depend on this
		// order.
		for (const auto& id : { "d1", "d2", "d3" })
			Routers_ << new FakeRoutingDownloader { id, this };
		for (const auto& id : { "h1", "h2", "h3" })
			Routers_ << new FakeRoutingHandler { id, this };

		const auto pm = Core::Instance ().GetPluginManager ();
		QObjectList objects;
		for (const auto router : Routers_)
			objects << router;
		pm->AddStaticPlugins (objects);
	}

	void cleanupTestCase ()
	{
		ExternalHandler::Replace ({});
	}

	void requestsBeforeFirstStageReplayOnce ()
	{
		// The fourth answer belongs to h1, the one router that will accept the entity.
		Reset ({ "", "", "", "1000" });
		const auto pm = Core::Instance ().GetPluginManager ();
		QCOMPARE (pm->GetInitStage (), PluginManager::NotStarted);

		Entity e;
		e.Payload_ = QUrl { "http://example.org/early" };
		// Both warnings are required, not just silenced: QtTest fails the function if an expected
		// message never arrives.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "got an entity handle request before first init is complete:" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "^QMap\\(\\)$" });
		// Before initialisation every kind of request comes back empty-handed, and no router sees
		// the entity yet.
		QVERIFY (!Em ().HandleEntity (e));
		QVERIFY (Em ().DelegateEntity (e).Handler_ == nullptr);
		QVERIFY (!Em ().CouldHandle (e));
		QVERIFY (Em ().GetPossibleHandlers (e).isEmpty ());
		QCOMPARE (Receivers (), QStringList {});

		pm->Init (false);
		// No event loop runs here, so objects waiting in deleteLater must be flushed by hand
		// before looking for leftover closures.
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
		// Handled once, at the change to FirstDone; the delegation found no downloader.
		QCOMPARE (Router ("h1")->Received_.size (), 1);
		QCOMPARE (Receivers (), QStringList { "h1" });
		QVERIFY (pm->findChildren<Util::SlotClosureBase*> ().isEmpty ());
	}

	// Each row gives the request, the settings and the router answers, then the expected
	// candidates, dialog and receivers. Candidates are in routing order, receivers in registration
	// order.
	void routing_data ()
	{
		QTest::addColumn<int> ("params");
		QTest::addColumn<QStringList> ("answers");
		QTest::addColumn<QStringList> ("ignored");
		QTest::addColumn<bool> ("dontAskSingle");
		QTest::addColumn<bool> ("fallback");
		QTest::addColumn<QString> ("payload");
		QTest::addColumn<bool> ("dialog");
		QTest::addColumn<QString> ("choice");
		QTest::addColumn<QStringList> ("candidates");
		QTest::addColumn<bool> ("handled");
		QTest::addColumn<QStringList> ("receivers");
		QTest::addColumn<bool> ("opened");

		const QString url { "http://example.org/file" };
		const auto ua = int { UserAction };

		//                         params  answers d1 d2 d3 h1 h2 h3           ignored          dontAskSingle fallback payload dialog choice candidates handled receivers opened
		QTest::newRow ("dont ask: all handlers")
				<< (ua | DontAsk) << QStringList { "", "", "", "1000", "1000" } << QStringList {}
				<< false << false << url << false << "" << QStringList { "h1", "h2" } << true << QStringList { "h1", "h2" } << false;
		// h3 with priority 5 comes ahead of h1 with 1000, and both handlers receive the entity.
		// Receivers still reads h1, h3 because it follows registration order.
		QTest::newRow ("no user action: all handlers")
				<< 0 << QStringList { "", "", "", "1000", "", "5" } << QStringList {}
				<< false << false << url << false << "" << QStringList { "h3", "h1" } << true << QStringList { "h1", "h3" } << false;
		// The smaller number wins: d2 with 400 precedes d1 with 1000. Unlike handlers, only the
		// first downloader gets the entity.
		QTest::newRow ("priorities ascend")
				<< 0 << QStringList { "1000", "400" } << QStringList {}
				<< false << false << url << false << "" << QStringList { "d2", "d1" } << true << QStringList { "d2" } << false;
		// d1 answers 600 and drops what is below it, so d2 with 400 goes while d3 with 800 stays.
		QTest::newRow ("drop lower")
				<< 0 << QStringList { "600!", "400", "800" } << QStringList {}
				<< false << false << url << false << "" << QStringList { "d1", "d3" } << true << QStringList { "d1" } << false;
		// Ignoring d1 removes it from the candidates, but its answer still counts: d2 with 400 is
		// dropped and d3 is left.
		QTest::newRow ("ignored plug-in still drops lower")
				<< 0 << QStringList { "600!", "400", "800" } << QStringList { "d1" }
				<< false << false << url << false << "" << QStringList { "d3" } << true << QStringList { "d3" } << false;
		// Priorities are compared within a group: h1 with 1 still comes after d2 with 1000. Once
		// the downloader has taken the entity, the handler does not get it.
		QTest::newRow ("downloaders before handlers")
				<< 0 << QStringList { "", "1000", "", "1" } << QStringList {}
				<< false << false << url << false << "" << QStringList { "d2", "h1" } << true << QStringList { "d2" } << false;
		QTest::newRow ("handle only")
				<< int { HandleOnly } << QStringList { "1000", "", "", "1000" } << QStringList {}
				<< false << false << url << false << "" << QStringList { "h1" } << true << QStringList { "h1" } << false;
		QTest::newRow ("download only")
				<< int { DownloadOnly } << QStringList { "", "", "1000", "1000" } << QStringList {}
				<< false << false << url << false << "" << QStringList { "d3" } << true << QStringList { "d3" } << false;
		QTest::newRow ("download only without downloader")
				<< int { DownloadOnly } << QStringList { "", "", "", "1000" } << QStringList {}
				<< false << true << url << false << "" << QStringList {} << false << QStringList {} << false;
		// The two flags exclude each other, so nothing qualifies; routing also checks that no
		// router was even asked.
		QTest::newRow ("handle and download only")
				<< int { HandleOnly | DownloadOnly } << QStringList { "1000", "", "", "1000" } << QStringList {}
				<< false << true << url << false << "" << QStringList {} << false << QStringList {} << false;
		// The one row in which the system opener is used. The next five each change a single
		// condition, such as the setting, the user action or the URL scheme, and each is enough to
		// stop it.
		QTest::newRow ("nobody, fallback: system opens it")
				<< ua << QStringList {} << QStringList {}
				<< false << true << url << false << "" << QStringList {} << false << QStringList {} << true;
		QTest::newRow ("nobody, no fallback")
				<< ua << QStringList {} << QStringList {}
				<< false << false << url << false << "" << QStringList {} << false << QStringList {} << false;
		QTest::newRow ("nobody, fallback, no user action")
				<< 0 << QStringList {} << QStringList {}
				<< false << true << url << false << "" << QStringList {} << false << QStringList {} << false;
		QTest::newRow ("nobody, fallback, from environment")
				<< (ua | FromEnvironment) << QStringList {} << QStringList {}
				<< false << true << url << false << "" << QStringList {} << false << QStringList {} << false;
		QTest::newRow ("nobody, fallback, just downloaded")
				<< (ua | JustDownloaded) << QStringList {} << QStringList {}
				<< false << true << url << false << "" << QStringList {} << false << QStringList {} << false;
		QTest::newRow ("nobody, fallback, no scheme")
				<< ua << QStringList {} << QStringList {}
				<< false << true << "plain words" << false << "" << QStringList {} << false << QStringList {} << false;
		QTest::newRow ("single handler asks")
				<< ua << QStringList { "", "", "", "1000" } << QStringList {}
				<< false << false << url << true << "h1" << QStringList { "h1" } << true << QStringList { "h1" } << false;
		QTest::newRow ("single handler, DontAskWhenSingle")
				<< ua << QStringList { "", "", "", "1000" } << QStringList {}
				<< true << false << url << false << "" << QStringList { "h1" } << true << QStringList { "h1" } << false;
		// The setting spares the user the question for a lone handler, not for a lone downloader.
		QTest::newRow ("single downloader asks even with DontAskWhenSingle")
				<< ua << QStringList { "1000" } << QStringList {}
				<< true << false << url << true << "d1" << QStringList { "d1" } << true << QStringList { "d1" } << false;
		// With JustDownloaded a lone downloader is used without asking; the next row shows that
		// two still raise the dialog.
		QTest::newRow ("single downloader, just downloaded")
				<< (ua | JustDownloaded) << QStringList { "1000" } << QStringList {}
				<< true << false << url << false << "" << QStringList { "d1" } << true << QStringList { "d1" } << false;
		QTest::newRow ("two downloaders, just downloaded, asks")
				<< (ua | JustDownloaded) << QStringList { "1000", "1000" } << QStringList {}
				<< true << false << url << true << "d2" << QStringList { "d1", "d2" } << true << QStringList { "d2" } << false;
		// Cancelling ends the request: it counts as not handled, and the system opener is not
		// tried although fallback is on.
		QTest::newRow ("handler and downloader ask, cancelled")
				<< ua << QStringList { "1000", "", "", "1000" } << QStringList {}
				<< true << true << url << true << "" << QStringList { "d1", "h1" } << false << QStringList {} << false;
		// Without a dialog both handlers would receive the entity; a choice limits it to one.
		QTest::newRow ("two handlers, chosen one only")
				<< ua << QStringList { "", "", "", "1000", "1000" } << QStringList {}
				<< true << false << url << true << "h2" << QStringList { "h1", "h2" } << true << QStringList { "h2" } << false;
		QTest::newRow ("handler chosen over downloader")
				<< ua << QStringList { "1000", "", "", "1000" } << QStringList {}
				<< true << false << url << true << "h1" << QStringList { "d1", "h1" } << true << QStringList { "h1" } << false;
	}

	// Runs one row: first the two queries, which must not deliver anything, then the real handling
	// with a dialog answer armed.
	void routing ()
	{
		QFETCH (int, params);
		QFETCH (QStringList, answers);
		QFETCH (QStringList, ignored);
		QFETCH (bool, dontAskSingle);
		QFETCH (bool, fallback);
		QFETCH (QString, payload);
		QFETCH (bool, dialog);
		QFETCH (QString, choice);
		QFETCH (QStringList, candidates);
		QFETCH (bool, handled);
		QFETCH (QStringList, receivers);
		QFETCH (bool, opened);

		SetSettings (dontAskSingle, fallback);
		Reset (answers);

		Entity e;
		// Text without "://" stays a plain string, which is how the row with no scheme gets a
		// payload that is not a URL.
		e.Payload_ = payload.contains ("://") ? QVariant { QUrl { payload } } : QVariant { payload };
		e.Location_ = "/tmp/save-here";
		e.Parameters_ = TaskParameters { params };
		if (!ignored.isEmpty ())
			e.Additional_ ["IgnorePlugins"] = ignored;

		QCOMPARE (Ids (Em ().GetPossibleHandlers (e)), candidates);
		QCOMPARE (Em ().CouldHandle (e), !candidates.isEmpty ());
		if ((params & HandleOnly) && (params & DownloadOnly))
			for (const auto router : Routers_)
				QCOMPARE (router->Asked_, 0);

		bool shown = false;
		const auto timer = AnswerDialog (choice, &shown);
		QCOMPARE (Em ().HandleEntity (e), handled);
		// In rows without a dialog the answerer is still waiting and could catch a later one. If
		// the timer is already gone, the QPointer is null and delete does nothing.
		delete timer.data ();

		QCOMPARE (shown, dialog);
		QCOMPARE (Receivers (), receivers);
		QCOMPARE (External_->Opened_.size (), opened ? 1 : 0);
		if (opened)
			QCOMPARE (External_->Opened_.first (), QUrl { payload });
		// A downloader picked in the dialog must receive the entity's own save location.
		if (dialog && choice.startsWith ('d') && handled)
			QCOMPARE (Router (choice)->Received_.first ().Location_, QString { "/tmp/save-here" });
	}

	void delegation ()
	{
		SetSettings (false, true);
		Entity e;
		e.Payload_ = QUrl { "http://example.org/x" };
		e.Parameters_ = UserAction;

		// Only h1 is interested, and a handler can't take a delegated entity. Delegation also
		// doesn't turn to the system opener, even with fallback on and UserAction set.
		Reset ({ "", "", "", "1000" });
		auto result = Em ().DelegateEntity (e);
		QVERIFY (!result.Handler_);
		QCOMPARE (result.ID_, 0);
		QVERIFY (External_->Opened_.isEmpty ());
		QCOMPARE (Receivers (), QStringList {});

		Reset ({ "", "1000" });
		e.Parameters_ = {};
		result = Em ().DelegateEntity (e);
		QCOMPARE (result.Handler_, Router ("d2"));
		QCOMPARE (result.ID_, static_cast<FakeRoutingDownloader*> (Router ("d2"))->JobID_);
		// The parameters were cleared above, so DownloadOnly must have been added by
		// DelegateEntity itself.
		QVERIFY (Router ("d2")->Received_.first ().Parameters_ & DownloadOnly);

		int id = 0;
		QObject *provider = nullptr;
		Reset ({ "1000" });
		// With output pointers given, the core's entry point reports the downloader and its job id
		// just as delegation does.
		QVERIFY (Core::Instance ().handleGotEntity (e, &id, &provider));
		QCOMPARE (provider, Router ("d1"));
		QCOMPARE (id, static_cast<FakeRoutingDownloader*> (Router ("d1"))->JobID_);
	}

	// Naming the receiver skips the search: no router is queried and no choice is offered, though
	// three would accept and UserAction is set.
	void desiredPlugin ()
	{
		SetSettings (false, false);
		Reset ({ "1000", "", "", "1000", "1000" });
		Entity e;
		e.Payload_ = QUrl { "http://example.org/x" };
		e.Parameters_ = UserAction;
		QVERIFY (Em ().HandleEntity (e, Router ("h2")));
		QCOMPARE (Receivers (), QStringList { "h2" });
		for (const auto router : Routers_)
			QCOMPARE (router->Asked_, 0);
	}

	void throwingQueryIsSkipped ()
	{
		// An exception from h1's query costs only h1 its place; h2 is still asked and listed.
		Reset ({ "", "", "", "1000", "1000" });
		Router ("h1")->Throws_ = true;
		Entity e;
		e.Payload_ = QUrl { "http://example.org/x" };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "could not query query failed" });
		QCOMPARE (Ids (Em ().GetPossibleHandlers (e)), QStringList { "h2" });
	}

	void pluginSignals ()
	{
		Reset ({ "1000", "", "", "1000" });
		Asker asker;
		Core::Instance ().SetupConnections (&asker);

		Entity e;
		e.Payload_ = QUrl { "http://example.org/x" };
		QVERIFY (asker.Ask (e));

		const auto& delegated = asker.Delegate (e);
		QCOMPARE (delegated.second, Router ("d1"));
		QCOMPARE (delegated.first, static_cast<FakeRoutingDownloader*> (Router ("d1"))->JobID_);

		// Drops d1's interest, so that the signal sent next ends up at h1, and clears what earlier
		// steps recorded.
		Reset ({ "", "", "", "1000" });
		asker.Send (e);
		// Queued: the entity arrives once the sender is back in the event loop.
		QVERIFY (Router ("h1")->Received_.isEmpty ());
		QTRY_COMPARE (Router ("h1")->Received_.size (), 1);
	}

	// Text that nobody takes raises one error quoting the input as typed, spaces included. A path
	// to an existing file is passed on as a local file URL and adds no error, so the count stays
	// at 1.
	void addTaskNobodyTakes ()
	{
		SetSettings (false, false);
		Reset ();
		QSignalSpy errors { &Core::Instance (), &Core::error };
		Core::Instance ().TryToAddJob ("  nothing://to see ");
		QCOMPARE (errors.size (), 1);
		QCOMPARE (errors.at (0).at (0).toString (), QString { "No plugins are able to download \"  nothing://to see \"" });

		Reset ({ "", "", "", "1000" });
		// Keeps the lone handler from raising the choice dialog, for which no answer is armed
		// here.
		SetSettings (true, false);
		Core::Instance ().TryToAddJob (QCoreApplication::applicationFilePath ());
		QCOMPARE (errors.size (), 1);
		QCOMPARE (Router ("h1")->Received_.first ().Payload_.toUrl (),
				QUrl::fromLocalFile (QCoreApplication::applicationFilePath ()));
	}

	// Has to stay last, since the core can't be used for routing after Release.
	void shuttingDown ()
	{
		Reset ({ "1000", "", "", "1000" });
		Core::Instance ().Release ();
		Entity e;
		e.Payload_ = QUrl { "http://example.org/x" };
		QVERIFY (Core::Instance ().IsShuttingDown ());
		QVERIFY (!Core::Instance ().GetPluginManager ());

		// Nothing can take it, and that is no early request worth a warning.
		static QStringList warnings;
		// qInstallMessageHandler takes a plain function pointer, so the lambda can't capture and
		// writes to a static list.
		const auto previous = qInstallMessageHandler ([] (QtMsgType type, const QMessageLogContext&, const QString& msg)
				{
					if (type == QtWarningMsg)
						warnings << msg;
				});
		// Results are stored and checked later: a failing QVERIFY returns at once and would leave
		// the temporary message handler installed.
		const bool could = Em ().CouldHandle (e);
		const auto& handlers = Em ().GetPossibleHandlers (e);
		qInstallMessageHandler (previous);
		QVERIFY (!could);
		QVERIFY (handlers.isEmpty ());
		QCOMPARE (warnings, QStringList {});
	}
};

QTEST_MAIN (EntityManagerTest)
#include "entitymanagertest.moc"
