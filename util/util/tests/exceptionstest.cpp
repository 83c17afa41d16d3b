#include <QtTest>
#include <typeinfo>
#include <util/util/exceptions.h>

using namespace Velnor;

class ExceptionsTest : public QObject
{
	Q_OBJECT

	template<typename T>
	static QByteArray Prefix ()
	{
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
		QTest::newRow ("quote escaped") << qint64 { 1 } << "a\"b"
				<< QByteArray { "UnknownVersionException: version 1 ; \"a\\\"b\" " };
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
		QDebug { &holders } << QList<QObject*> { &first, &second };
		QCOMPARE (text, ("\"busy\" ; holders: " + holders).toLocal8Bit ());
		QVERIFY (text.contains ("holder"));
		QVERIFY (text.endsWith (") "));

		const auto copy = e;
		QCOMPARE (QByteArray { copy.what () }, text);
	}
};

QTEST_GUILESS_MAIN (ExceptionsTest)
#include "exceptionstest.moc"
