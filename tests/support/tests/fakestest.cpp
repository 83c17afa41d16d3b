#include <QtTest>
#include <interfaces/ientityhandler.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakedownloadplugin.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakeplugin.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/faketagsmanager.h>
#include <tests/support/core/recordingnotificationconsumer.h>

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	// Gives the same fixed answer for whatever entity it is asked about, so the choice between
	// handlers depends on the answers and the entity's parameters, not on the payload.
	class Handler : public FakePlugin
				  , public IEntityHandler
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler)
	public:
		HandleTestResult Answer_;
		QList<Entity> Handled_;

		// HandleTestResult converts from a bare number or from a pair such as { 600, true }, so
		// tests can write the answer in place.
		Handler (const QByteArray& id, const QString& name, HandleTestResult answer)
		: FakePlugin { id, name }
		, Answer_ { answer }
		{
		}

		HandleTestResult CouldHandle (const Entity&) const override
		{
			return Answer_;
		}

		void Handle (Entity e) override
		{
			Handled_ << e;
		}
	};

	Entity MakeEntity (TaskParameters params, const QStringList& ignored = {})
	{
		Entity e;
		e.Payload_ = QUrl { "http://example.org/" };
		e.Parameters_ = params;
		// The key is left out when there is nothing to ignore. warnsBeforeFirstStage relies on
		// that: it expects the additional data to print as an empty "QMap()".
		if (!ignored.isEmpty ())
			e.Additional_ ["IgnorePlugins"] = ignored;
		return e;
	}
}

class FakesTest : public QObject
{
	Q_OBJECT
private slots:
	void allPluginsSortedAndCached ();
	void pluginByIdRemembersMisses ();
	void proxies ();
	void candidates_data ();
	void candidates ();
	void handleEntity ();
	void delegateSetsDownloadOnly ();
	void warnsBeforeFirstStage ();
	void tags ();
};

// Names are compared with case: "B" (66) sorts before "a" (97), so Beta precedes alpha.
void FakesTest::allPluginsSortedAndCached ()
{
	FakePlugin alpha { "a", "alpha" };
	FakePlugin beta { "b", "Beta" };
	FakePlugin gamma { "g", "gamma" };

	FakePluginsManager pm;
	pm.AddPlugin (&alpha);
	pm.AddPlugin (&beta);
	QCOMPARE (pm.GetAllPlugins (), (QObjectList { &beta, &alpha }));

	// The list was already built, so the new plug-in does not appear until the cache is dropped.
	pm.AddPlugin (&gamma);
	QCOMPARE (pm.GetAllPlugins (), (QObjectList { &beta, &alpha }));

	pm.InvalidateCache ();
	QCOMPARE (pm.GetAllPlugins (), (QObjectList { &beta, &alpha, &gamma }));
	QCOMPARE (pm.GetAllOfInterface<IInfo*> ().size (), 3);
}

// A failed lookup is cached like a successful one: once "a" was not found, adding the plug-in is
// not enough, and only InvalidateCache makes it findable.
void FakesTest::pluginByIdRemembersMisses ()
{
	FakePlugin alpha { "a", "alpha" };
	FakePluginsManager pm;
	QVERIFY (!pm.GetPluginByID ("a"));
	pm.AddPlugin (&alpha);
	QVERIFY (!pm.GetPluginByID ("a"));
	pm.InvalidateCache ();
	QCOMPARE (pm.GetPluginByID ("a"), &alpha);
}

// Proxies made on one plug-ins manager share it, but each has its own entity manager and its own
// ID counter, which starts at 1.
void FakesTest::proxies ()
{
	FakePluginsManager pm;
	const auto first = FakeCoreProxy::Make (&pm);
	const auto second = FakeCoreProxy::Make (&pm);
	QCOMPARE (first->GetPluginsManager (), second->GetPluginsManager ());
	QVERIFY (first->GetEntityManager () != second->GetEntityManager ());
	QCOMPARE (first->GetID (), 1);
	QCOMPARE (first->GetID (), 2);
	QCOMPARE (second->GetID (), 1);
	QVERIFY (first->GetNetworkAccessManager ());
	QVERIFY (!first->IsShuttingDown ());
}

void FakesTest::candidates_data ()
{
	QTest::addColumn<int> ("params");
	QTest::addColumn<QStringList> ("ignored");
	QTest::addColumn<QStringList> ("expected");

	QTest::newRow ("downloaders first, groups ascend") << 0 << QStringList {}
			<< QStringList { "download", "low", "high" };
	QTest::newRow ("handle only") << static_cast<int> (HandleOnly) << QStringList {}
			<< QStringList { "low", "high" };
	QTest::newRow ("download only") << static_cast<int> (DownloadOnly) << QStringList {}
			<< QStringList { "download" };
	// HandleOnly shuts out the downloaders and DownloadOnly the handlers, so together they leave
	// nobody.
	QTest::newRow ("both") << static_cast<int> (HandleOnly | DownloadOnly) << QStringList {} << QStringList {};
	// Plug-ins are ignored by unique ID, for downloaders and handlers alike.
	QTest::newRow ("ignored") << 0 << QStringList { "org.Velnor.Tests.FakeDownload", "low" }
			<< QStringList { "high" };
}

void FakesTest::candidates ()
{
	QFETCH (int, params);
	QFETCH (QStringList, ignored);
	QFETCH (QStringList, expected);

	// By name, high comes before low; the expected lists have low (400) before high (1000), so the
	// order must come from the answers. The handler that answers 0 is in no expected list.
	Handler high { "high", "A high", 1000 };
	Handler low { "low", "B low", 400 };
	Handler none { "none", "C none", 0 };
	FakeDownloadPlugin download;

	const auto proxy = FakeCoreProxy::Make ();
	for (const auto object : std::initializer_list<QObject*> { &high, &low, &none, &download })
		proxy->GetFakePluginsManager ()->AddPlugin (object);

	QStringList ids;
	for (const auto object : proxy->GetEntityManager ()->GetPossibleHandlers (MakeEntity (TaskParameters { params }, ignored)))
	{
		const auto id = qobject_cast<IInfo*> (object)->GetUniqueID ();
		ids << (id == "org.Velnor.Tests.FakeDownload" ? QString { "download" } : QString::fromLatin1 (id));
	}
	QCOMPARE (ids, expected);
}

void FakesTest::handleEntity ()
{
	// In ascending order the answers are dropped 400, first 600, second 800. With the true in
	// first's answer, the entity is expected to reach first and second but not dropped.
	Handler first { "first", "A first", { 600, true } };
	Handler dropped { "dropped", "B dropped", 400 };
	Handler second { "second", "C second", 800 };
	FakeDownloadPlugin download;

	const auto proxy = FakeCoreProxy::Make ();
	const auto pm = proxy->GetFakePluginsManager ();
	pm->AddPlugin (&first);
	pm->AddPlugin (&dropped);
	pm->AddPlugin (&second);
	pm->AddPlugin (&download);
	const auto em = proxy->GetFakeEntityManager ();

	QVERIFY (em->HandleEntity (MakeEntity (HandleOnly), nullptr));
	QCOMPARE (first.Handled_.size (), 1);
	QCOMPARE (second.Handled_.size (), 1);
	QVERIFY (dropped.Handled_.isEmpty ());
	QVERIFY (download.AddedJobs_.isEmpty ());

	QVERIFY (em->HandleEntity (MakeEntity ({}), nullptr));
	QCOMPARE (download.AddedJobs_.size (), 1);
	// Without HandleOnly the downloader takes the entity, and the handlers are not called in
	// addition.
	QCOMPARE (first.Handled_.size (), 1);

	// A handler named by the caller gets the entity, even one that lost out in the first call.
	QVERIFY (em->HandleEntity (MakeEntity (HandleOnly), &dropped));
	QCOMPARE (dropped.Handled_.size (), 1);

	QCOMPARE (em->HandleCalls_.size (), 3);
	QCOMPARE (em->HandleCalls_.at (2).Desired_, &dropped);
}

void FakesTest::delegateSetsDownloadOnly ()
{
	Handler handler { "h", "handler", 1000 };
	FakeDownloadPlugin download;
	download.FirstJobID_ = 7;

	const auto proxy = FakeCoreProxy::Make ();
	proxy->GetFakePluginsManager ()->AddPlugin (&handler);
	const auto em = proxy->GetFakeEntityManager ();

	// Delegation only considers downloaders: with just a handler present the result is a null
	// handler and ID 0.
	auto result = em->DelegateEntity (MakeEntity (UserAction), nullptr);
	QVERIFY (!result.Handler_);
	QCOMPARE (result.ID_, 0);
	QVERIFY (handler.Handled_.isEmpty ());

	proxy->GetFakePluginsManager ()->AddPlugin (&download);
	// The call above has already filled the cache, so without this the downloader would not be
	// seen.
	proxy->GetFakePluginsManager ()->InvalidateCache ();
	result = em->DelegateEntity (MakeEntity (UserAction), nullptr);
	QCOMPARE (result.Handler_, &download);
	QCOMPARE (result.ID_, 7);
	// DownloadOnly is added to the caller's flags, both in the job the downloader gets and in the
	// recorded call.
	QCOMPARE (static_cast<int> (download.AddedJobs_.first ().Parameters_), UserAction | DownloadOnly);
	QCOMPARE (static_cast<int> (em->DelegateCalls_.last ().Entity_.Parameters_), UserAction | DownloadOnly);

	// HandleOnly keeps the downloaders out here as well.
	result = em->DelegateEntity (MakeEntity (HandleOnly), nullptr);
	// The added DownloadOnly meets HandleOnly, which leaves no candidate, as in the "both" row of
	// candidates_data.
	QVERIFY (!result.Handler_);
	QCOMPARE (download.AddedJobs_.size (), 1);
}

void FakesTest::warnsBeforeFirstStage ()
{
	FakeDownloadPlugin download;
	const auto proxy = FakeCoreProxy::Make ();
	const auto pm = proxy->GetFakePluginsManager ();
	pm->AddPlugin (&download);
	// Set before the spy exists, so the spy counts only the later change to FirstDone.
	pm->SetInitStage (FakePluginsManager::InitStage::NotStarted);

	QSignalSpy stages { pm, &FakePluginsManager::initStageChanged };

	const auto em = proxy->GetEntityManager ();
	// Each refused call prints two messages, the warning and the entity's additional data. Both
	// must be announced before the call, and one that never comes fails the test.
	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "GetPossibleHandlers.*called before first initialization stage is complete with QVariant\\(QUrl" });
	QTest::ignoreMessage (QtWarningMsg, "QMap()");
	QVERIFY (em->GetPossibleHandlers (MakeEntity ({})).isEmpty ());

	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "CouldHandle.*called before first initialization stage is complete with QVariant\\(QUrl" });
	QTest::ignoreMessage (QtWarningMsg, "QMap()");
	QVERIFY (!em->CouldHandle (MakeEntity ({})));

	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "DelegateEntity.*got an entity handle request before first init is complete: QVariant\\(QUrl" });
	QTest::ignoreMessage (QtWarningMsg, "QMap()");
	QVERIFY (!em->DelegateEntity (MakeEntity ({}), nullptr).Handler_);
	QVERIFY (download.AddedJobs_.isEmpty ());

	pm->SetInitStage (FakePluginsManager::InitStage::FirstDone);
	QCOMPARE (stages.size (), 1);
	// The same downloader that was passed over before is found once the stage is reached.
	QCOMPARE (em->DelegateEntity (MakeEntity ({}), nullptr).Handler_, &download);
}

void FakesTest::tags ()
{
	FakeCoreProxy proxy;
	auto& tm = *proxy.GetFakeTagsManager ();
	QCOMPARE (proxy.GetTagsManager (), &tm);
	QSignalSpy updated { &tm, &FakeTagsManager::tagsUpdated };

	const auto a = tm.GetID ("a");
	QVERIFY (!QUuid { a }.isNull ());
	QCOMPARE (tm.GetID ("a"), a);
	// One signal for two calls: only the first GetID created a tag, the second found it.
	QCOMPARE (updated.size (), 1);
	// GetID does not trim, so " a" becomes a second tag and the model has two rows.
	QVERIFY (tm.GetID (" a") != a);
	QCOMPARE (tm.GetModel ()->rowCount (), 2);

	// Empty pieces are dropped before trimming. The pieces are "x", "", " y ", " " and "z": the
	// second goes, while the blank one is trimmed to "" and stays.
	QCOMPARE (tm.Split ("x;; y ; ;z"), (QStringList { "x", "y", "", "z" }));
	// Duplicates are kept: both halves name the same tag, yet two IDs come back.
	QCOMPARE (tm.SplitToIDs ("a ;  a").size (), 2);
	// Runs of spaces inside a name shrink to one, and those around it go.
	QCOMPARE (tm.GetTag (tm.SplitToIDs (" b   c ").value (0)), "b c");
	QCOMPARE (tm.Join ({ "a", "b" }), "a; b");
	// An unknown ID is not skipped but joined as an empty name, hence the leading separator.
	QCOMPARE (tm.JoinIDs ({ "{00000000-0000-0000-0000-00000000000f}", a }), "; a");
	QCOMPARE (tm.GetTag ("not a uuid"), QString {});

	// Once planted, the tag makes GetID throw instead of returning the ID it gave before.
	tm.Plant ("a");
	QVERIFY_EXCEPTION_THROWN (tm.GetID ("a"), std::runtime_error);

	FakeTagsManager other;
	proxy.TagsManager_ = &other;
	QCOMPARE (proxy.GetTagsManager (), &other);
}

// Nothing here needs a GUI, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN (FakesTest)

#include "fakestest.moc"
