/*
 * Pins down the text that what () gives for the exception classes: a prefix with the dynamic
 * type's name before the reason for some, fixed layouts with a quoted and escaped reason for the
 * version and release ones. The lifetime test takes factories from its table, so that it can build
 * two exceptions of a kind. It checks that the returned pointer and its bytes stay the same, also
 * when eight threads ask at once.
 */
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>
#include <util/util/exceptions.h>

using namespace Velnor;

// QTest's data columns need a metatype for their type; without this the factories of
// whatStaysValid could not be table values.
Q_DECLARE_METATYPE (std::function<std::shared_ptr<std::exception> ()>)

class ExceptionsTest : public QObject
{
	Q_OBJECT

	template<typename T>
	static QByteArray Prefix ()
	{
		// typeid names differ between compilers, so the expected prefix is computed rather than
		// written out.
		return QByteArray { "StandardException (" } + typeid (T).name () + "): ";
	}
private slots:
	void standardTexts ()
	{
		QCOMPARE (QByteArray { StandardException { {} }.what () }, Prefix<StandardException> ());
		QCOMPARE (QByteArray { StandardException { "say \"hi\"" }.what () },
				Prefix<StandardException> () + "say \"hi\"");
		QCOMPARE (QByteArray { SerializationException { "broken" }.what () },
				Prefix<SerializationException> () + "broken");

		const QByteArray dependency { DependencyException { "same" }.what () };
		const QByteArray injection { InjectionFailureException { "same" }.what () };
		QCOMPARE (dependency, Prefix<DependencyException> () + "same");
		QCOMPARE (injection, Prefix<InjectionFailureException> () + "same");
		QVERIFY (dependency != injection);
	}

	void caughtThroughBase ()
	{
		try
		{
			throw InjectionFailureException { "reason" };
		}
		catch (const std::exception& e)
		{
			// The most derived type names the text, whatever the catching type.
			QCOMPARE (QByteArray { e.what () }, Prefix<InjectionFailureException> () + "reason");
		}
	}

	void unknownVersion_data ()
	{
		QTest::addColumn<qint64> ("version");
		QTest::addColumn<QString> ("reason");
		QTest::addColumn<QByteArray> ("text");

		QTest::newRow ("plain") << qint64 { 3 } << "bad" << QByteArray { "UnknownVersionException: version 3 ; \"bad\" " };
		QTest::newRow ("negative") << qint64 { -7 } << "" << QByteArray { "UnknownVersionException: version -7 ; \"\" " };
		// Here the reason is quoted and its inner quote escaped, whereas StandardException keeps
		// quotes as they are: say "hi" stays unchanged above.
		QTest::newRow ("quote escaped") << qint64 { 1 } << "a\"b"
				<< QByteArray { "UnknownVersionException: version 1 ; \"a\\\"b\" " };
		// 10^12 needs more than 32 bits, so a version narrowed to int on its way would show up
		// here.
		QTest::newRow ("large") << qint64 { 1 } * 1000000000000 << "x"
				<< QByteArray { "UnknownVersionException: version 1000000000000 ; \"x\" " };
	}

	void unknownVersion ()
	{
		QFETCH (qint64, version);
		QFETCH (QString, reason);
		QFETCH (QByteArray, text);

		const UnknownVersionException e { version, reason };
		QCOMPARE (QByteArray { e.what () }, text);

		const SerializationException& base = e;
		QCOMPARE (QByteArray { base.what () }, text);
	}

	void releaseFailure ()
	{
		const ReleaseFailureException none { "busy \"x\"", {} };
		QCOMPARE (QByteArray { none.what () },
				QByteArray { "\"busy \\\"x\\\"\" ; holders: () " });

		QObject first;
		QObject second;
		second.setObjectName ("holder");
		const ReleaseFailureException e { "busy", { &first, &second } };
		const QByteArray text { e.what () };

		QString holders;
		// The streamed list contains the objects' addresses, which change from run to run, so the
		// expectation is streamed from the same two objects.
		QDebug { &holders } << QList<QObject*> { &first, &second };
		QCOMPARE (text, ("\"busy\" ; holders: " + holders).toLocal8Bit ());
		QVERIFY (text.contains ("holder"));
		QVERIFY (text.endsWith (") "));

		const auto copy = e;
		QCOMPARE (QByteArray { copy.what () }, text);
	}

	void whatStaysValid_data ()
	{
		using Make_f = std::function<std::shared_ptr<std::exception> ()>;
		QTest::addColumn<Make_f> ("make");

		QTest::newRow ("standard") << Make_f { [] { return std::make_shared<StandardException> ("a reason"); } };
		QTest::newRow ("injection") << Make_f { [] { return std::make_shared<InjectionFailureException> ("a reason"); } };
		QTest::newRow ("release failure") << Make_f { [] { return std::make_shared<ReleaseFailureException> ("a reason", QList<QObject*> {}); } };
		QTest::newRow ("unknown version") << Make_f { [] { return std::make_shared<UnknownVersionException> (4, "a reason"); } };
	}

	// The text of the first call is still there after later calls, from any thread.
	void whatStaysValid ()
	{
		using Make_f = std::function<std::shared_ptr<std::exception> ()>;
		QFETCH (Make_f, make);

		const auto e = make ();
		const char * const first = e->what ();
		const QByteArray expected { first };
		QVERIFY (expected.contains ("a reason"));

		const char * const second = e->what ();
		QCOMPARE (second, first);
		QCOMPARE (QByteArray { first }, expected);

		// e has already answered what (), so an exception not yet asked is needed to let the
		// threads compete for the first call.
		const auto fresh = make ();
		std::vector<std::thread> threads;
		// Workers count mismatches instead of using QCOMPARE, which on failure would merely return
		// from the lambda. The pointer comparison catches a rebuilt buffer, the comparison with
		// expected a changed text, in 8 * 200 rounds.
		std::atomic<int> mismatches { 0 };
		for (int i = 0; i < 8; ++i)
			threads.emplace_back ([&fresh, &expected, &mismatches]
					{
						const char * const mine = fresh->what ();
						for (int j = 0; j < 200; ++j)
							if (fresh->what () != mine || expected != mine)
								++mismatches;
					});
		for (auto& thread : threads)
			thread.join ();
		QCOMPARE (mismatches.load (), 0);
	}

	void assignmentTakesTheNewReason ()
	{
		StandardException e { "old" };
		QVERIFY (QByteArray { e.what () }.endsWith ("old"));
		// what () was called on the old value first, so a text kept from that call must not
		// survive the assignment.
		e = StandardException { "new" };
		QCOMPARE (QByteArray { e.what () }, Prefix<StandardException> () + "new");
	}
};

QTEST_GUILESS_MAIN (ExceptionsTest)
#include "exceptionstest.moc"
