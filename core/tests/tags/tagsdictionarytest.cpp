/*
 * Pins the stored form of TagsDictionary: the type name it is registered under and the bytes its
 * reader accepts. Raw input is put together by hand, so the reader can also be given counts that
 * do not fit and data that ends early. The type has to be registered before the tests run, because
 * a variant read from a stream finds its type by name.
 */
#include <QtTest>
#include "tags/tagsdictionary.h"

using namespace Velnor;

namespace
{
	const QUuid First { "{00000000-0000-0000-0000-000000000001}" };
	const QUuid Second { "{00000000-0000-0000-0000-000000000002}" };

	// The count is passed apart from the entries, so that it can disagree with them.
	QByteArray Entries (quint32 count, const QList<QPair<QUuid, QString>>& entries)
	{
		QByteArray data;
		QDataStream out { &data, QIODevice::WriteOnly };
		out << count;
		for (const auto& entry : entries)
			out << entry.first << entry.second;
		return data;
	}
}

class TagsDictionaryTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		RegisterTagsDictionaryType ();
	}

	void registeredName ()
	{
		QCOMPARE (QByteArray { QMetaType::typeName (qMetaTypeId<TagsDictionary> ()) },
				QByteArray { "Velnor::TagsManager::TagsDictionary_t" });
		QCOMPARE (QMetaType::type ("Velnor::TagsManager::TagsDictionary_t"), qMetaTypeId<TagsDictionary> ());
	}

	// As the settings store writes a value: a variant, in the Qt 4.0 stream format.
	void variantRoundTrip ()
	{
		TagsDictionary dict;
		dict [First] = "a";
		dict [Second] = QString::fromUtf8 ("ü b");

		QByteArray data;
		{
			QDataStream out { &data, QIODevice::WriteOnly };
			// Writer and reader must be set to the same version, as the layout of a variant
			// depends on it.
			out.setVersion (QDataStream::Qt_4_0);
			out << QVariant::fromValue (dict);
		}
		// For a custom type the variant writes its name ahead of the value, so changing the
		// registered name would make data stored earlier unreadable.
		QVERIFY (data.contains ("Velnor::TagsManager::TagsDictionary_t"));

		QDataStream in { data };
		in.setVersion (QDataStream::Qt_4_0);
		QVariant read;
		in >> read;
		QCOMPARE (in.status (), QDataStream::Ok);
		QCOMPARE (read.value<TagsDictionary> (), dict);
	}

	void read_data ()
	{
		QTest::addColumn<QByteArray> ("data");
		QTest::addColumn<QStringList> ("names");
		QTest::addColumn<bool> ("ok");

		QTest::newRow ("two") << Entries (2, { { First, "a" }, { Second, "b" } }) << QStringList { "a", "b" } << true;
		QTest::newRow ("any order") << Entries (2, { { Second, "b" }, { First, "a" } }) << QStringList { "a", "b" } << true;
		QTest::newRow ("empty") << Entries (0, {}) << QStringList {} << true;
		// Qt's own map reader keeps both; an identifier is one tag.
		QTest::newRow ("repeated id") << Entries (2, { { First, "a" }, { First, "b" } }) << QStringList { "b" } << true;
		QTest::newRow ("count too large") << Entries (3, { { First, "a" } }) << QStringList {} << false;
		// The one good entry does not survive: when the data ends before the count is reached, the
		// result is empty.
		QTest::newRow ("huge count") << Entries (0xfffffff0, { { First, "a" } }) << QStringList {} << false;
		// Drops half of the last UTF-16 character, leaving five of the six bytes the name's length
		// announces.
		QTest::newRow ("cut name") << Entries (1, { { First, "abc" } }).chopped (1) << QStringList {} << false;
		QTest::newRow ("nothing") << QByteArray {} << QStringList {} << false;
	}

	void read ()
	{
		QFETCH (QByteArray, data);
		QFETCH (QStringList, names);
		QFETCH (bool, ok);

		QDataStream in { data };
		TagsDictionary dict;
		// Must be gone after reading, and after a failed read too.
		dict [Second] = "stale";
		in >> dict;
		QCOMPARE (in.status () == QDataStream::Ok, ok);
		// values () follows the order of the keys, so "any order" gives a, b although b was
		// written first.
		QCOMPARE (dict.values (), names);
		QCOMPARE (dict.size (), names.size ());
	}
};

QTEST_GUILESS_MAIN (TagsDictionaryTest)
#include "tagsdictionarytest.moc"
