/*
 * Tests the data-filter lookup and the filter menu against fake plug-ins. Before each test, init
 * registers filters with one, three and no variants and a handler that is no filter. The tests
 * build a menu or call GetDataFilters, trigger actions as a user would, and compare the result
 * with what the fake entity manager and the handlers recorded. The handlers log the entities they
 * are asked about, which shows how a request was formed.
 */
#include <QtTest>
#include <QMenu>
#include <interfaces/idatafilter.h>
#include <interfaces/ientityhandler.h>
#include <util/xpc/stddatafiltermenucreator.h>
#include <util/xpc/util.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakeplugin.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/flushdeletes.h>

using namespace Velnor;

namespace
{
	const QString RequestMime = QStringLiteral ("x-velnor/data-filter-request");

	// The filled pixmap makes the icon non-null, which the icon check on the submenu in menuLayout
	// depends on.
	QIcon MakeIcon (Qt::GlobalColor color)
	{
		QPixmap px { 8, 8 };
		px.fill (color);
		return QIcon { px };
	}

	// Numbers start at 0: prefix "x." and count 2 give the IDs "x.0" and "x.1", named "Variant 0"
	// and "Variant 1". A count of 0 gives an empty list.
	QList<IDataFilter::FilterVariant> MakeVariants (const QByteArray& prefix, int count)
	{
		QList<IDataFilter::FilterVariant> result;
		for (int i = 0; i < count; ++i)
			result.append ({ prefix + QByteArray::number (i), "Variant " + QString::number (i), {}, MakeIcon (Qt::red) });
		return result;
	}

	/* Answers data-filter requests; records what it was asked. */
	class FilterHandler : public IEntityHandler
	{
	public:
		// Mutable because CouldHandle is const; an entity is logged before the answer is worked
		// out, so refused ones are here too.
		mutable QList<Entity> Queried_;
		// When false, the handler refuses even the data-filter request; noCandidates uses this.
		bool Accepts_ = true;

		HandleTestResult CouldHandle (const Entity& e) const override
		{
			Queried_ << e;
			return Accepts_ && e.Mime_ == RequestMime ? 1000 : 0;
		}

		void Handle (Entity) override
		{
		}
	};

	class FilterPlugin : public TestSupport::FakePlugin
					   , public FilterHandler
					   , public IDataFilter
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler Velnor::IDataFilter)
	public:
		QList<FilterVariant> Variants_;

		// The plug-in ID is the prefix of the variant IDs, so a recorded variant ID also tells
		// which filter it came from.
		FilterPlugin (const QByteArray& id, const QString& name, int variants)
		: FakePlugin { id, name }
		, Variants_ { MakeVariants (id + ".", variants) }
		{
			SetIcon (MakeIcon (Qt::blue));
		}

		QString GetFilterVerb () const override
		{
			return "Verb of " + GetName ();
		}

		QList<FilterVariant> GetFilterVariants () const override
		{
			return Variants_;
		}
	};

	/* Answers the request but is no data filter. */
	class NotAFilter : public TestSupport::FakePlugin
					 , public FilterHandler
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler)
	public:
		// It accepts the same request as the filters, so in the menu creator only the cast to
		// IDataFilter keeps it out.
		NotAFilter ()
		: FakePlugin { "org.Velnor.Tests.NotAFilter", "C not a filter" }
		{
		}
	};

	/* A data filter whose root object has no IInfo. */
	class AnonymousFilter : public QObject
						  , public FilterHandler
						  , public IDataFilter
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler Velnor::IDataFilter)
	public:
		QString GetFilterVerb () const override
		{
			return "Anonymous verb";
		}

		QList<FilterVariant> GetFilterVariants () const override
		{
			// Two variants are needed to get a submenu, whose missing icon filterWithoutInfo
			// checks.
			return MakeVariants ("anon.", 2);
		}
	};

	// An action that opens a submenu also appears in actions (), so it has to be left out to get
	// the direct entries; GetSubmenus collects the others.
	QList<QAction*> GetEntries (QMenu& menu)
	{
		QList<QAction*> result;
		for (const auto action : menu.actions ())
			if (!action->menu ())
				result << action;
		return result;
	}

	QList<QMenu*> GetSubmenus (QMenu& menu)
	{
		QList<QMenu*> result;
		for (const auto action : menu.actions ())
			if (action->menu ())
				result << action->menu ();
		return result;
	}
}

class DataFiltersTest : public QObject
{
	Q_OBJECT

	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	// One variant: a direct entry in the menu.
	std::unique_ptr<FilterPlugin> Single_;
	// Three variants: a submenu.
	std::unique_ptr<FilterPlugin> Triple_;
	// No variants: returned by GetDataFilters but absent from the menu.
	std::unique_ptr<FilterPlugin> Empty_;
	std::unique_ptr<NotAFilter> Other_;
private slots:
	// Qt Test calls init before and cleanup after each test function, so recorded calls and
	// queries do not carry over.
	void init ();
	void cleanup ();

	void getDataFilters ();
	void menuLayout ();
	void pickSendsRequest ();
	void pickedEntryIsSpent ();
	void nothingChosenWithoutPick ();
	void filterWithoutInfo ();
	void noCandidates ();
};

void DataFiltersTest::init ()
{
	Proxy_ = TestSupport::FakeCoreProxy::Make ();
	Single_ = std::make_unique<FilterPlugin> ("org.Velnor.Tests.Single", "A single", 1);
	Triple_ = std::make_unique<FilterPlugin> ("org.Velnor.Tests.Triple", "B triple", 3);
	Empty_ = std::make_unique<FilterPlugin> ("org.Velnor.Tests.Empty", "D empty", 0);
	Other_ = std::make_unique<NotAFilter> ();

	const auto pm = Proxy_->GetFakePluginsManager ();
	// The names are added in the order C, B, D, A, while getDataFilters expects A, B, D, so the
	// result cannot simply follow the order of registration.
	pm->AddPlugin (Other_.get ());
	pm->AddPlugin (Triple_.get ());
	pm->AddPlugin (Empty_.get ());
	pm->AddPlugin (Single_.get ());
}

void DataFiltersTest::cleanup ()
{
	// Pending deletions are flushed while the plug-ins and the proxy still exist.
	TestSupport::FlushDeletes ();
	// The proxy goes before the plug-ins, because its plug-ins manager was given raw pointers to
	// them.
	Proxy_.reset ();
	Single_.reset ();
	Triple_.reset ();
	Empty_.reset ();
	Other_.reset ();
}

void DataFiltersTest::getDataFilters ()
{
	const auto& filters = Util::GetDataFilters (QString { "some text" }, Proxy_->GetEntityManager ());
	// The extra parentheses keep the macro from splitting the braced list at its commas.
	QCOMPARE (filters, (QList<QObject*> { Single_.get (), Triple_.get (), Empty_.get () }));

	QCOMPARE (Single_->Queried_.size (), 1);
	const auto& asked = Single_->Queried_.first ();
	QCOMPARE (asked.Payload_, QVariant { QString { "some text" } });
	QCOMPARE (asked.Mime_, RequestMime);
	// This lookup asks with no flags, unlike the menu creator, whose request carries 0x208.
	QCOMPARE (static_cast<int> (asked.Parameters_), 0);
	QVERIFY (asked.Additional_.isEmpty ());
}

void DataFiltersTest::menuLayout ()
{
	QMenu menu;
	const auto creator = new Util::StdDataFilterMenuCreator { QString { "data" }, Proxy_->GetEntityManager (), &menu };
	QCOMPARE (creator->parent (), &menu);

	// With nothing logged, value (0) gives a default entity, so the comparisons fail instead of
	// reading past the end.
	const auto& asked = Triple_->Queried_.value (0);
	// The creator builds this from HandleOnly | UserAction.
	QCOMPARE (static_cast<int> (asked.Parameters_), 0x208);
	QCOMPARE (asked.Mime_, RequestMime);

	const auto& entries = GetEntries (menu);
	// Only the filter with one variant gives a direct entry; the one without variants and the
	// non-filter add nothing.
	QCOMPARE (entries.size (), 1);
	QCOMPARE (entries.first ()->text (), QString { "Variant 0" });
	QVERIFY (!entries.first ()->icon ().isNull ());

	const auto& submenus = GetSubmenus (menu);
	QCOMPARE (submenus.size (), 1);
	QCOMPARE (submenus.first ()->title (), QString { "Verb of B triple" });
	QVERIFY (!submenus.first ()->icon ().isNull ());
	QCOMPARE (submenus.first ()->actions ().size (), 3);
	QCOMPARE (submenus.first ()->actions ().at (2)->text (), QString { "Variant 2" });
}

void DataFiltersTest::pickSendsRequest ()
{
	QMenu menu;
	const auto creator = new Util::StdDataFilterMenuCreator { QUrl { "http://example.org/img.png" }, Proxy_->GetEntityManager (), &menu };
	// The only submenu belongs to the triple filter, and its second action stands for the variant
	// ID ending in ".1".
	GetSubmenus (menu).first ()->actions ().at (1)->trigger ();

	const auto em = Proxy_->GetFakeEntityManager ();
	QCOMPARE (em->HandleCalls_.size (), 1);
	const auto& call = em->HandleCalls_.first ();
	QCOMPARE (call.Desired_, Triple_.get ());
	QCOMPARE (call.Entity_.Payload_, QVariant { QUrl { "http://example.org/img.png" } });
	QCOMPARE (call.Entity_.Mime_, RequestMime);
	QCOMPARE (static_cast<int> (call.Entity_.Parameters_), 0x208);
	QVERIFY (call.Entity_.Location_.isEmpty ());
	QCOMPARE (call.Entity_.Additional_.keys (), QStringList { "DataFilter" });
	const auto& variant = call.Entity_.Additional_.value ("DataFilter");
	// The type is checked on its own, since toByteArray () would also convert a string.
	QCOMPARE (variant.userType (), static_cast<int> (QMetaType::QByteArray));
	QCOMPARE (variant.toByteArray (), QByteArray { "org.Velnor.Tests.Triple.1" });

	QCOMPARE (creator->GetChosenPlugin (), QByteArray { "org.Velnor.Tests.Triple" });
	QCOMPARE (creator->GetChosenVariant (), QByteArray { "org.Velnor.Tests.Triple.1" });
}

void DataFiltersTest::pickedEntryIsSpent ()
{
	QMenu menu;
	new Util::StdDataFilterMenuCreator { QString { "data" }, Proxy_->GetEntityManager (), &menu };
	const auto entry = GetEntries (menu).first ();
	entry->trigger ();
	// The closure behind the entry schedules its own deletion after the first run; once that is
	// carried out, the second trigger has no receiver.
	TestSupport::FlushDeletes ();
	entry->trigger ();

	QCOMPARE (Proxy_->GetFakeEntityManager ()->HandleCalls_.size (), 1);
	QCOMPARE (Proxy_->GetFakeEntityManager ()->HandleCalls_.first ().Desired_, Single_.get ());
}

void DataFiltersTest::nothingChosenWithoutPick ()
{
	QMenu menu;
	const auto creator = new Util::StdDataFilterMenuCreator { QString { "data" }, Proxy_->GetEntityManager (), &menu };
	QVERIFY (creator->GetChosenPlugin ().isEmpty ());
	QVERIFY (creator->GetChosenVariant ().isEmpty ());
	QVERIFY (Proxy_->GetFakeEntityManager ()->HandleCalls_.isEmpty ());
}

void DataFiltersTest::filterWithoutInfo ()
{
	// Declared before the menu, so the menu and its entries, which point to this filter, are
	// destroyed first.
	AnonymousFilter anonymous;
	Proxy_->GetFakePluginsManager ()->AddPlugin (&anonymous);
	Proxy_->GetFakePluginsManager ()->InvalidateCache ();

	QMenu menu;
	const auto creator = new Util::StdDataFilterMenuCreator { QString { "data" }, Proxy_->GetEntityManager (), &menu };

	QMenu *anonymousMenu = nullptr;
	for (const auto submenu : GetSubmenus (menu))
		if (submenu->title () == "Anonymous verb")
			anonymousMenu = submenu;
	// A failed QVERIFY returns from the test, so the null pointer is not used below.
	QVERIFY (anonymousMenu);
	QVERIFY (anonymousMenu->icon ().isNull ());

	anonymousMenu->actions ().at (0)->trigger ();
	QCOMPARE (Proxy_->GetFakeEntityManager ()->HandleCalls_.value (0).Desired_, &anonymous);
	// The plug-in ID comes from IInfo, which this filter lacks, but the variant is recorded all
	// the same.
	QVERIFY (creator->GetChosenPlugin ().isEmpty ());
	QCOMPARE (creator->GetChosenVariant (), QByteArray { "anon.0" });
}

void DataFiltersTest::noCandidates ()
{
	// The non-filter still accepts, so the creator does get a handler to look at and must skip it.
	Single_->Accepts_ = false;
	Triple_->Accepts_ = false;
	Empty_->Accepts_ = false;

	QMenu menu;
	menu.addAction ("Existing");
	new Util::StdDataFilterMenuCreator { QString { "data" }, Proxy_->GetEntityManager (), &menu };
	// The entry that was there before stays the only one: the creator adds nothing, not even an
	// empty submenu.
	QCOMPARE (menu.actions ().size (), 1);
	QVERIFY (Util::GetDataFilters (QString { "data" }, Proxy_->GetEntityManager ()).isEmpty ());
}

// QMenu and QPixmap need an application object, which this macro creates before it runs the tests.
QTEST_MAIN (DataFiltersTest)

#include "datafilterstest.moc"
