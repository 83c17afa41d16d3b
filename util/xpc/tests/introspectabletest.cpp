/*
 * Checks how the shared Util::Introspectable instance turns a QVariant into a QVariantMap, and how
 * it refuses one it can't convert. Converters registered in one slot stay in the singleton for the
 * slots after it, so Unregistered must not be given one.
 */
#include <QtTest>
#include <util/xpc/introspectable.h>

namespace
{
	struct Point
	{
		int X_ = 0;
		int Y_ = 0;
	};

	struct Unregistered
	{
		int Value_ = 0;
	};
}

Q_DECLARE_METATYPE (Point)
Q_DECLARE_METATYPE (Unregistered)

using namespace Velnor;

class IntrospectableTest : public QObject
{
	Q_OBJECT
private slots:
	void builtInWrapped ();
	void registeredType ();
	void unregisteredThrows ();
	void invalidThrows ();
};

void IntrospectableTest::builtInWrapped ()
{
	// A built-in type needs no registration: 5 comes back under the single key "data".
	const auto& map = Util::Introspectable::Instance () (QVariant { 5 });
	QCOMPARE (map, (QVariantMap { { "data", 5 } }));
}

void IntrospectableTest::registeredType ()
{
	Util::Introspectable::Instance ().Register<Point> ([] (const Point& p)
			{
				return QVariantMap { { "x", p.X_ }, { "y", p.Y_ } };
			});
	const auto& map = Util::Introspectable::Instance () (QVariant::fromValue (Point { 3, 4 }));
	QCOMPARE (map, (QVariantMap { { "x", 3 }, { "y", 4 } }));
}

void IntrospectableTest::unregisteredThrows ()
{
	const auto& value = QVariant::fromValue (Unregistered {});
	QVERIFY (value.userType () >= 1024);

	// The type id is handed out at run time, so both expected texts are built from the value.
	const auto& expected = "Unregistered type: " + std::to_string (value.userType ());
	QString message;
	QDebug { &message } << "QVariantMap Velnor::Util::Introspectable::operator()(const QVariant&) const"
			<< "unregistered type" << value.userType () << value;
	// QDebug leaves a space after the last item; the logged message has none.
	message.chop (1);
	QTest::ignoreMessage (QtWarningMsg, message.toUtf8 ().constData ());
	try
	{
		Util::Introspectable::Instance () (value);
		QFAIL ("no exception");
	}
	catch (const std::runtime_error& e)
	{
		QCOMPARE (std::string { e.what () }, expected);
	}
}

void IntrospectableTest::invalidThrows ()
{
	// The macro proves that something is thrown; the try block below would pass silently if
	// nothing were.
	QVERIFY_EXCEPTION_THROWN (Util::Introspectable::Instance () (QVariant {}), std::runtime_error);
	try
	{
		Util::Introspectable::Instance () (QVariant {});
	}
	catch (const std::runtime_error& e)
	{
		QCOMPARE (std::string { e.what () }, std::string { "Invalid variant." });
	}
}

QTEST_GUILESS_MAIN (IntrospectableTest)

#include "introspectabletest.moc"
