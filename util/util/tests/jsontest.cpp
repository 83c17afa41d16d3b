/*
 * Feeds texts to ParseJson and checks whether the document is null, which reason is reported and,
 * for accepted texts, that the result equals that of QJsonDocument::fromJson. Several rows centre
 * on objects that repeat a key, which are rejected also when nested, while equal keys in separate
 * objects are accepted.
 */
#include <QtTest>
#include <util/util/json.h>

using namespace Velnor::Util;

class JsonTest : public QObject
{
	Q_OBJECT
private slots:
	void parse_data ()
	{
		QTest::addColumn<QByteArray> ("text");
		QTest::addColumn<bool> ("read");
		QTest::addColumn<QString> ("error");

		QTest::newRow ("object") << QByteArray { R"({"a":1,"b":{"a":2},"c":[{"a":3},{"a":4}]})" } << true << QString {};
		QTest::newRow ("repeated key") << QByteArray { R"({"a":1,"a":2})" } << false << "an object repeats a key";
		QTest::newRow ("repeated, nested") << QByteArray { R"([{"x":{"k":1,"y":[],"k":{}}}])" } << false << "an object repeats a key";
		QTest::newRow ("repeated after an inner object") << QByteArray { R"({"a":{"b":1},"a":2})" } << false << "an object repeats a key";
		QTest::newRow ("repeated, spelt otherwise") << QByteArray { "{\"a\":1,\"\\u0061\":2}" } << false << "an object repeats a key";
		QTest::newRow ("key texts as values") << QByteArray { R"({"a":"a","b":["a","a"],"c":"a:"})" } << true << QString {};
		// Decoded, the keys are a":, a" and a: three different ones, though each begins with the
		// next.
		QTest::newRow ("quotes and colons in keys") << QByteArray { "{\"a\\\":\":1,\"a\\\"\":2,\"a\":3}" } << true << QString {};
		QTest::newRow ("not JSON") << QByteArray { "<html>" } << false << "illegal value";
		QTest::newRow ("empty") << QByteArray {} << false << "illegal value";
	}

	void parse ()
	{
		QFETCH (QByteArray, text);
		QFETCH (bool, read);
		QFETCH (QString, error);

		QString reason;
		const auto& document = ParseJson (text, &reason);
		QCOMPARE (!document.isNull (), read);
		QCOMPARE (reason, error);
		if (read)
			QCOMPARE (document, QJsonDocument::fromJson (text));
	}
};

QTEST_GUILESS_MAIN (JsonTest)
#include "jsontest.moc"
