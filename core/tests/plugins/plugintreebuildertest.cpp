/*
 * Feeds small sets of fake plugins to PluginTreeBuilder and compares the names of the plugins it
 * returns, in order, with an expected list. Make creates a fake and stores it in Owned_; Order
 * runs a fresh builder through append, calculate and fetch, and Names reduces the result to
 * strings. A test that expects a warning announces it before the calculation, and QtTest fails the
 * test if the announced warning does not come.
 */
#include <memory>
#include <QtTest>
#include <pluginmanager/plugintreebuilder.h>
#include <tests/support/core/fakehostplugin.h>

using namespace Velnor;
using Velnor::TestSupport::FakeHostPlugin;

class PluginTreeBuilderTest : public QObject
{
	Q_OBJECT

	std::vector<std::unique_ptr<FakeHostPlugin>> Owned_;

	// Owned_ keeps the plugin and the caller only borrows the pointer, which stays valid until
	// cleanup even when the vector grows.
	FakeHostPlugin* Make (const QByteArray& id, const QStringList& provides = {}, const QStringList& requires = {})
	{
		Owned_.push_back (std::make_unique<FakeHostPlugin> (id, provides, requires));
		return Owned_.back ().get ();
	}

	static QStringList Names (const QObjectList& objects)
	{
		QStringList result;
		for (const auto object : objects)
			result << object->objectName ();
		return result;
	}

	QStringList Order (const QObjectList& input)
	{
		PluginTreeBuilder builder;
		builder.AppendPlugins (input);
		builder.Calculate ();
		return Names (builder.GetOrderedPlugins ());
	}
private slots:
	void cleanup ()
	{
		// Runs after each test function, when the builder local to it is already gone, so no
		// builder outlives its plugins.
		Owned_.clear ();
	}

	void emptyInput ()
	{
		QCOMPARE (Order ({}), QStringList {});
	}

	void independentKeepInputOrder ()
	{
		QCOMPARE (Order ({ Make ("A"), Make ("B"), Make ("C") }), (QStringList { "A", "B", "C" }));
	}

	void providerComesFirst ()
	{
		const auto a = Make ("A", {}, { "F" });
		const auto b = Make ("B", { "F" });
		QCOMPARE (Order ({ a, b }), (QStringList { "B", "A" }));
	}

	void firstProviderTakesTheFeature ()
	{
		const auto a = Make ("A", {}, { "F" });
		const auto b = Make ("B", { "F" }, { "Missing" });
		const auto c = Make ("C", { "F" });
		// B is unusable and A depends on B only, although C provides F as well.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "failed to initialize because of:" });
		QCOMPARE (Order ({ a, b, c }), (QStringList { "C" }));
	}

	void subPluginAfterHost ()
	{
		const auto sub = Make ("S");
		sub->Classes_ = { "X" };
		const auto host = Make ("H");
		host->Expects_ = { "X" };
		QCOMPARE (Order ({ sub, host }), (QStringList { "H", "S" }));
	}

	void subPluginWithoutHost ()
	{
		const auto sub = Make ("S");
		sub->Classes_ = { "X" };
		// The first set is empty because S lacks no feature; the second holds the class X that no
		// host expects.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "\"S\" failed to initialize because of: QSet\\(\\) QSet\\(\"X\"\\)" });
		QCOMPARE (Order ({ sub, Make ("Other") }), (QStringList { "Other" }));
	}

	void unmetNeedDropsDependants ()
	{
		// F has no provider, so A fails, and D falls with it because G came only from A.
		const auto a = Make ("A", { "G" }, { "F" });
		const auto d = Make ("D", {}, { "G" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "\"A\" failed to initialize because of:" });
		QCOMPARE (Order ({ a, d, Make ("E") }), (QStringList { "E" }));
	}

	void cycleIsLeftOut ()
	{
		const auto a = Make ("A", { "G" }, { "F" });
		const auto b = Make ("B", { "F" }, { "G" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "name = \"B\"\\) is backedge" });
		QCOMPARE (Order ({ a, b, Make ("C") }), (QStringList { "C" }));
	}

	void selfLoopIsLeftOut ()
	{
		// A's own F does not satisfy its need: the dependency on itself counts as a cycle.
		const auto a = Make ("A", { "F" }, { "F" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "is backedge" });
		QCOMPARE (Order ({ a }), QStringList {});
	}

	void objectWithoutIInfoIsSkipped ()
	{
		QObject plain;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "doesn't implement IInfo" });
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "VertexInfo creation failed\\. for .* ; skipping" });
		QCOMPARE (Order ({ &plain, Make ("A") }), (QStringList { "A" }));
	}

	void chainIsOrdered ()
	{
		const auto consumer = Make ("Consumer", {}, { "G" });
		const auto middle = Make ("Middle", { "G" }, { "F" });
		const auto provider = Make ("Provider", { "F" });
		QCOMPARE (Order ({ consumer, middle, provider }), (QStringList { "Provider", "Middle", "Consumer" }));
	}

	void removeAndRecalculate ()
	{
		const auto a = Make ("A", {}, { "F" });
		const auto x = Make ("X", { "F", "H" });
		const auto h = Make ("H", {}, { "H" });
		const auto c = Make ("C", { "F" });

		// Both runs must share one builder, so Order is no use here. At first X provides F and H,
		// which puts it ahead of A and H.
		PluginTreeBuilder builder;
		builder.AppendPlugins ({ a, x, h, c });
		builder.Calculate ();
		QCOMPARE (Names (builder.GetOrderedPlugins ()), (QStringList { "X", "A", "H", "C" }));

		builder.RemovePlugin (x);
		// The removed object leaves the order at once, before any recalculation.
		QVERIFY (!builder.GetOrderedPlugins ().contains (x));

		// Announced only now, since X still satisfied H in the first run.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "\"H\" failed to initialize because of:" });
		builder.Calculate ();
		// With X gone, F passes to C, so A now follows C.
		QCOMPARE (Names (builder.GetOrderedPlugins ()), (QStringList { "C", "A" }));
	}
};

QTEST_MAIN (PluginTreeBuilderTest)
#include "plugintreebuildertest.moc"
