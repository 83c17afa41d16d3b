/*
 * Tests the tag and pad helpers of GstUtil without a pipeline: messages are built by hand, read
 * into a TagMap and compared by key and value. Text stored in CP1251 but read as Latin-1 serves as
 * the misread input, and the tag and the region together decide whether ReadTagMessage repairs it.
 * The data functions supply a row per case; initTestCase has to run before them, as the tags it
 * registers are used to fill the lists.
 */
#include <QtTest>
#include <QTextCodec>
#include "../gstutil.h"

using namespace Velnor::SORNEL;

namespace
{
	const QString Russian = QString::fromUtf8 ("Группа крови на рукаве, мой порядковый номер на рукаве, "
			"пожелай мне удачи в бою, пожелай мне не остаться в этой траве");

	/** What a player shows for text stored in CP1251 and read as Latin-1. */
	QString AsMisreadLatin1 (const QString& text)
	{
		// The letter Г is the byte 0xC3 in CP1251, which Latin-1 shows as Ã.
		return QString::fromLatin1 (QTextCodec::codecForName ("windows-1251")->fromUnicode (text));
	}

	GstMessage* TagMessage (GstTagList *list)
	{
		// The message takes over the list, so a test frees only the message.
		return gst_message_new_tag (nullptr, list);
	}
}

class GstUtilTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// A tag has to be registered before a list accepts it. The built-in tags come with
		// gst_init, which therefore runs first; the custom ones cover an upper-case name and
		// further value types.
		gst_init (nullptr, nullptr);
		gst_tag_register ("Title", GST_TAG_FLAG_META, G_TYPE_STRING, "Title", "upper-case title", nullptr);
		gst_tag_register ("velnor-flag", GST_TAG_FLAG_META, G_TYPE_BOOLEAN, "flag", "a boolean", nullptr);
		gst_tag_register ("velnor-int", GST_TAG_FLAG_META, G_TYPE_INT, "int", "an int", nullptr);
		gst_tag_register ("velnor-float", GST_TAG_FLAG_META, G_TYPE_FLOAT, "float", "a float", nullptr);
	}

	void fixEncoding_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("region");
		QTest::addColumn<QString> ("expected");

		QTest::newRow ("CP1251 read as Latin-1") << AsMisreadLatin1 (Russian) << "ru" << Russian;
		QTest::newRow ("CP1251 read as Latin-1, no region") << AsMisreadLatin1 (Russian) << "" << Russian;
		// Not Latin-1 at all: its bytes are question marks, more than the text has.
		QTest::newRow ("more question marks") << Russian << "ru" << Russian;
		QTest::newRow ("empty") << QString {} << "ru" << QString {};
		QTest::newRow ("plain ASCII") << "Yellow Submarine" << "" << "Yellow Submarine";
	}

	void fixEncoding ()
	{
		QFETCH (QString, text);
		QFETCH (QString, region);
		QFETCH (QString, expected);
		QCOMPARE (GstUtil::FixEncoding (text, region), expected);
	}

	void readTagMessage_data ()
	{
		QTest::addColumn<QString> ("tag");
		QTest::addColumn<QString> ("region");
		QTest::addColumn<QString> ("key");
		QTest::addColumn<QString> ("expected");

		QTest::newRow ("Title under title") << "Title" << "" << "title" << "Roadhouse Blues";
		QTest::newRow ("artist fixed with a region") << GST_TAG_ARTIST << "ru" << "artist" << Russian;
		// FixEncoding itself repairs text with no region, as its own rows show, but ReadTagMessage
		// leaves the artist alone then.
		QTest::newRow ("artist kept without a region") << GST_TAG_ARTIST << "" << "artist" << AsMisreadLatin1 (Russian);
		QTest::newRow ("genre never fixed") << GST_TAG_GENRE << "ru" << "genre" << AsMisreadLatin1 (Russian);
		QTest::newRow ("unsigned") << GST_TAG_TRACK_NUMBER << "" << "track-number" << "7";
		QTest::newRow ("int") << "velnor-int" << "" << "velnor-int" << "-42";
		QTest::newRow ("boolean") << "velnor-flag" << "" << "velnor-flag" << "1";
		// Six significant digits: 123.4567 becomes 123.457.
		QTest::newRow ("double") << GST_TAG_BEATS_PER_MINUTE << "" << "beats-per-minute" << "123.457";
		QTest::newRow ("float exponent") << "velnor-float" << "" << "velnor-float" << "1.5e-07";
		// The key is still put into the map, with an empty value.
		QTest::newRow ("date left empty") << GST_TAG_DATE << "" << "date" << "";
	}

	void readTagMessage ()
	{
		QFETCH (QString, tag);
		QFETCH (QString, region);
		QFETCH (QString, key);
		QFETCH (QString, expected);

		const auto& name = tag.toUtf8 ();
		const auto list = gst_tag_list_new_empty ();
		const auto& misread = AsMisreadLatin1 (Russian).toUtf8 ();
		// The value is passed through variable arguments, so its C type has to match the
		// registered one: 7u for the unsigned track number, for example, and TRUE for the boolean.
		if (tag == "Title")
			gst_tag_list_add (list, GST_TAG_MERGE_APPEND, name.constData (), "Roadhouse Blues", nullptr);
		else if (tag == GST_TAG_ARTIST || tag == GST_TAG_GENRE)
			gst_tag_list_add (list, GST_TAG_MERGE_APPEND, name.constData (), misread.constData (), nullptr);
		else if (tag == GST_TAG_TRACK_NUMBER)
			gst_tag_list_add (list, GST_TAG_MERGE_APPEND, name.constData (), 7u, nullptr);
		else if (tag == "velnor-int")
			gst_tag_list_add (list, GST_TAG_MERGE_APPEND, name.constData (), -42, nullptr);
		else if (tag == "velnor-flag")
			gst_tag_list_add (list, GST_TAG_MERGE_APPEND, name.constData (), TRUE, nullptr);
		else if (tag == GST_TAG_BEATS_PER_MINUTE)
			gst_tag_list_add (list, GST_TAG_MERGE_APPEND, name.constData (), 123.4567, nullptr);
		else if (tag == "velnor-float")
			gst_tag_list_add (list, GST_TAG_MERGE_APPEND, name.constData (), 1.5e-7f, nullptr);
		else if (tag == GST_TAG_DATE)
		{
			const auto date = g_date_new_dmy (1, G_DATE_JANUARY, 1970);
			gst_tag_list_add (list, GST_TAG_MERGE_APPEND, name.constData (), date, nullptr);
			g_date_free (date);
		}

		const auto message = TagMessage (list);
		GstUtil::TagMap map;
		QVERIFY (GstUtil::ReadTagMessage (message, map, region));
		gst_message_unref (message);

		// Compared after the message is gone, so the map has to hold its own strings; the one key
		// shows that nothing else was added.
		QCOMPARE (map.keys (), QStringList { key });
		QCOMPARE (map.value (key), expected);
	}

	void otherMessageLeavesTheMap ()
	{
		GstUtil::TagMap map { { "title", "kept" } };
		const auto message = gst_message_new_eos (nullptr);
		QVERIFY (!GstUtil::ReadTagMessage (message, map, "ru"));
		gst_message_unref (message);
		QCOMPARE (map, (GstUtil::TagMap { { "title", "kept" } }));
	}

	void runWhenIdleRunsOnce ()
	{
		const auto queue = gst_element_factory_make ("queue", nullptr);
		const auto pad = gst_element_get_static_pad (queue, "src");
		int runs = 0;
		// No data flows through this pad, so it is idle and the function runs at once; the count
		// is checked without a wait.
		GstUtil::RunWhenIdle (pad, [&runs] { ++runs; });
		QCOMPARE (runs, 1);
		gst_object_unref (pad);
		gst_object_unref (queue);
	}
};

QTEST_GUILESS_MAIN (GstUtilTest)
#include "gstutiltest.moc"
