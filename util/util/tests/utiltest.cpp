/*
 * Checks the general helpers: text for durations, sizes and entities, images as base64 data,
 * overlay text on pixmaps, and small helpers for actions and handles. Most slots come in pairs,
 * with a _data slot that lists inputs at and around the limits and a slot that compares one row at
 * a time. Expected texts that can be translated go through the same tr call as a user would see.
 * The drawing test paints its own reference image and compares it pixel by pixel, so it depends on
 * the exact geometry and painter settings.
 */
#include <QtTest>
#include <QAction>
#include <QPainter>
#include <QStandardItemModel>
#include <interfaces/structures.h>
#include <util/util/util.h>

using namespace Velnor;

namespace
{
	// Sets three fields and leaves the others as Entity's own defaults.
	Entity Make (const QVariant& payload, const QString& mime = {}, const QVariantMap& extras = {})
	{
		Entity e;
		e.Payload_ = payload;
		e.Mime_ = mime;
		e.Additional_ = extras;
		return e;
	}
}

class UtilTest : public QObject
{
	Q_OBJECT
private slots:
	void timeFromLong_data ()
	{
		QTest::addColumn<quint32> ("seconds");
		QTest::addColumn<QString> ("text");

		// The number goes through tr's plural form, so the expected text holds with or without a
		// translation.
		const auto day = QObject::tr ("%n day(s), ", "", 1);
		QTest::newRow ("zero") << quint32 { 0 } << "00:00:00";
		QTest::newRow ("59") << quint32 { 59 } << "00:00:59";
		QTest::newRow ("just under a day") << quint32 { 86399 } << "23:59:59";
		QTest::newRow ("one day") << quint32 { 86400 } << day + "00:00:00";
		// 3661 is 3600 + 60 + 1: one hour, one minute and one second past the day.
		QTest::newRow ("day hour minute second") << quint32 { 86400 + 3661 } << day + "01:01:01";
		// 4294967295 seconds are 49710 days of 86400 and 23295 seconds more, which is 6 h 28 min
		// 15 s. A signed 32-bit value on the way would break this row.
		QTest::newRow ("largest") << std::numeric_limits<quint32>::max ()
				<< QObject::tr ("%n day(s), ", "", 49710) + "06:28:15";
	}

	void timeFromLong ()
	{
		QFETCH (quint32, seconds);
		QFETCH (QString, text);
		QCOMPARE (Util::MakeTimeFromLong (seconds), text);
	}

	void prettySize_data ()
	{
		QTest::addColumn<qint64> ("size");
		QTest::addColumn<QString> ("text");

		QTest::newRow ("zero") << qint64 { 0 } << "0.0 b";
		QTest::newRow ("1023") << qint64 { 1023 } << "1023.0 b";
		QTest::newRow ("1024") << qint64 { 1024 } << "1.0 KiB";
		QTest::newRow ("1536") << qint64 { 1536 } << "1.5 KiB";
		QTest::newRow ("1 MiB") << (qint64 { 1 } << 20) << "1.0 MiB";
		// The unit is chosen before rounding: one byte short of a GiB is still MiB, and one
		// decimal rounds it up to 1024.0.
		QTest::newRow ("just under 1 GiB") << (qint64 { 1 } << 30) - 1 << "1024.0 MiB";
		// GiB is the largest unit, so 5 TiB reads as 5 * 1024 GiB.
		QTest::newRow ("5 TiB") << (qint64 { 5 } << 40) << "5120.0 GiB";
		// A negative size lies below the first threshold and stays in bytes, whatever its
		// magnitude.
		QTest::newRow ("negative") << qint64 { -2048 } << "-2048.0 b";
	}

	void prettySize ()
	{
		QFETCH (qint64, size);
		QFETCH (QString, text);
		QCOMPARE (Util::MakePrettySize (size), text);
	}

	void prettySizeIgnoresLocale ()
	{
		const auto old = QLocale {};
		// German writes the decimal separator as a comma, so a locale-dependent format would give
		// "1,5 KiB".
		QLocale::setDefault (QLocale { QLocale::German, QLocale::Germany });
		const auto text = Util::MakePrettySize (1536);
		// The default is restored before the comparison, because a failing QCOMPARE returns at
		// once and would leave later slots with the German locale.
		QLocale::setDefault (old);
		QCOMPARE (text, QString { "1.5 KiB" });
	}

	void userText_data ()
	{
		QTest::addColumn<Entity> ("entity");
		QTest::addColumn<QString> ("text");

		const auto tooLong = QObject::tr ("Too long to show");
		const auto of = [] (const QString& mime) { return QString { "<br /><br />of type <code>%1</code>" }.arg (mime); };

		QTest::newRow ("99 bytes") << Make (QByteArray (99, 'a')) << QString (99, 'a');
		// The limit is exclusive: 99 bytes are shown, and 100 are replaced as a whole rather than
		// cut.
		QTest::newRow ("100 bytes") << Make (QByteArray (100, 'a')) << tooLong;
		QTest::newRow ("utf-8 text") << Make (QByteArray { "gr\xc3\xbc\xc3\x9f" }) << QString::fromUtf8 ("gr\xc3\xbc\xc3\x9f");

		// Pads the path with x to an exact total length. The base has 17 characters, so url (100)
		// adds 83.
		const auto url = [] (int size)
		{
			QString text { "http://a.example/" };
			return QUrl { text + QString (size - text.size (), 'x') };
		};
		QTest::newRow ("url of 100") << Make (url (100)) << url (100).toString ();
		// Unlike byte arrays, a long URL is cut: 97 characters and three dots make 100 again.
		QTest::newRow ("url of 101") << Make (url (101)) << url (101).toString ().left (97) + "...";

		// A QPointF is neither text nor a URL, so it gets the generic label.
		QTest::newRow ("binary") << Make (QVariant::fromValue (QPointF { 1, 2 })) << QObject::tr ("Binary entity");
		QTest::newRow ("user visible name wins")
				<< Make (QByteArray { "payload" }, {}, { { "UserVisibleName", "Name" } }) << "Name";
		QTest::newRow ("mime") << Make (QByteArray { "p" }, "x-velnor/notification") << "p" + of ("x-velnor/notification");

		QTest::newRow ("source of 63")
				<< Make (QByteArray { "p" }, {}, { { "SourceURL", url (63) } })
				<< "p<br />from " + url (63).toString ();
		// A source URL has a shorter limit than a URL payload: from 64 characters on, 60 and three
		// dots remain. The type comes before the source.
		QTest::newRow ("source of 64, with mime")
				<< Make (QByteArray { "p" }, "m", { { "SourceURL", url (64) } })
				<< "p" + of ("m") + "<br />from " + url (64).toString ().left (60) + "...";
	}

	void userText ()
	{
		QFETCH (Entity, entity);
		QFETCH (QString, text);
		QCOMPARE (Util::GetUserText (entity), text);
	}

	void base64Src_data ()
	{
		QTest::addColumn<QImage> ("image");
		QTest::addColumn<int> ("maxLength");

		// The pixels of a new QImage are uninitialized, so the fill is needed for a known picture.
		QImage blue { 3, 2, QImage::Format_ARGB32 };
		blue.fill (Qt::blue);
		QTest::newRow ("blue") << blue << 1024;

		// The speed dial's placeholder of an empty cell.
		QImage clear { 160, 90, QImage::Format_ARGB32 };
		clear.fill (Qt::transparent);
		// The raw pixels take 160 * 90 * 4 = 57600 bytes, so the limit of 1024 characters holds
		// only if the image is really compressed.
		QTest::newRow ("transparent 160x90") << clear << 1024;

		QImage noise { 64, 48, QImage::Format_ARGB32 };
		// A fixed start value gives the same noise in each run, with the quint32 arithmetic
		// wrapping on overflow.
		quint32 state = 12345;
		for (int y = 0; y < noise.height (); ++y)
			for (int x = 0; x < noise.width (); ++x)
			{
				state = state * 1664525 + 1013904223;
				// The whole 32-bit value is stored, so alpha varies from pixel to pixel along with
				// the colours.
				noise.setPixel (x, y, state);
			}
		// Noise hardly compresses, so -1 switches the length check off.
		QTest::newRow ("noise with alpha") << noise << -1;
	}

	void base64Src ()
	{
		QFETCH (QImage, image);
		QFETCH (int, maxLength);

		const auto src = Util::GetAsBase64Src (image);
		const QString prefix { "data:image/png;base64," };
		QVERIFY (src.startsWith (prefix));
		if (maxLength >= 0)
			QVERIFY2 (src.size () <= maxLength, qPrintable (QString::number (src.size ())));

		// Lossless: every pixel comes back.
		const auto decoded = QImage::fromData (QByteArray::fromBase64 (src.mid (prefix.size ()).toLatin1 ()), "PNG");
		// The PNG reader picks its own format, and images of different formats may compare
		// unequal, so the result is converted back first.
		QCOMPARE (decoded.convertToFormat (image.format ()), image);
	}

	void overlayText_data ()
	{
		QTest::addColumn<QSize> ("size");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<int> ("pixelSize");

		// The 100 and 20 high rows expect 45 percent of the height, 45 and 9. Here that would be
		// 4.5, but 6 is expected.
		QTest::newRow ("10 high") << QSize { 40, 10 } << "1" << 6;
		QTest::newRow ("100 high") << QSize { 200, 100 } << "12" << 45;
		QTest::newRow ("too wide") << QSize { 20, 20 } << "a much too long text" << 9;
	}

	void overlayText ()
	{
		QFETCH (QSize, size);
		QFETCH (QString, text);
		QFETCH (int, pixelSize);

		QPixmap px { size };
		px.fill (Qt::white);

		QFont font;
		font.setPixelSize (pixelSize);
		const QFontMetrics metrics { font };
		// The padding is a fifth of the pixmap, not of the text: a 200x100 pixmap adds 40 to the
		// width and 20 to the height.
		const auto boxWidth = metrics.horizontalAdvance (text) + 0.2 * size.width ();
		const auto boxHeight = metrics.height () + 0.2 * size.height ();
		// The box sits in the bottom right corner. Each value is truncated to int on its own,
		// which matters for an exact comparison. For a text that is too wide the left edge is
		// negative.
		const QRect box
		{
			static_cast<int> (size.width () - boxWidth),
			static_cast<int> (size.height () - boxHeight),
			static_cast<int> (boxWidth),
			static_cast<int> (boxHeight)
		};

		const QPen pen { Qt::red };
		const QBrush brush { Qt::black };
		// The font is passed without a size, since choosing the size is part of what is tested.
		const auto result = Util::DrawOverlayText (px, text, QFont {}, pen, brush).toImage ();
		QCOMPARE (result.size (), size);
		QVERIFY (result != px.toImage ());

		const auto reference = [&] (const QString& shown)
		{
			QPixmap expected { size };
			expected.fill (Qt::white);
			QPainter p { &expected };
			p.setBrush (brush);
			p.setPen (pen);
			p.setFont (font);
			p.setRenderHint (QPainter::Antialiasing);
			p.setRenderHint (QPainter::TextAntialiasing);
			p.drawRoundedRect (box, 4, 4, Qt::AbsoluteSize);
			p.drawText (box, Qt::AlignCenter, shown);
			// The painter must finish before the pixmap it paints on is read.
			p.end ();
			return expected.toImage ();
		};

		// "#" stands in for a text whose box is wider than the pixmap.
		const bool tooWide = boxWidth > size.width ();
		// Font metrics differ between machines, so this confirms that just the 20-character row is
		// too wide before the comparison relies on it.
		QCOMPARE (tooWide, text.size () > 10);
		// The box keeps the size computed for the full text even when "#" is drawn in it.
		QCOMPARE (result, reference (tooWide ? "#" : text));
		if (tooWide)
			QVERIFY (result != reference (text));
	}

	void overlayLeavesCallersPixmap ()
	{
		QPixmap px { 20, 20 };
		px.fill (Qt::white);
		Util::DrawOverlayText (px, "1", {}, QPen { Qt::red }, QBrush { Qt::black });
		// This pixel lies in the corner where the box is drawn, so white means that the caller's
		// pixmap was not painted on.
		QCOMPARE (QColor { px.toImage ().pixel (18, 18) }, QColor { Qt::white });

		// The message must match in full, including gcc's spelling of the signature, and the test
		// fails if it does not appear.
		QTest::ignoreMessage (QtWarningMsg, "QPixmap Velnor::Util::DrawOverlayText(QPixmap, const QString&, QFont, const QPen&, const QBrush&) null pixmap");
		QVERIFY (Util::DrawOverlayText ({}, "1", {}, QPen { Qt::red }, QBrush { Qt::black }).isNull ());
	}

	void separatorAndHandle ()
	{
		QObject parent;
		const auto action = Util::CreateSeparator (&parent);
		QVERIFY (action->isSeparator ());
		QCOMPARE (action->parent (), &parent);

		int value = 0;
		// The pointer is converted through quintptr and then widened, so the value is the same on
		// 32-bit platforms.
		QCOMPARE (Util::Handle2Num (&value), static_cast<quint64> (reinterpret_cast<quintptr> (&value)));
		QCOMPARE (Util::Handle2Num (nullptr), quint64 { 0 });
	}

	void selectedRows ()
	{
		QStandardItemModel model { 3, 1 };
		const QModelIndexList rows { model.index (0, 0), model.index (2, 0) };

		QAction action;
		action.setProperty ("SelectedRows", QVariant::fromValue (rows));
		QCOMPARE (Util::GetSummarySelectedRows (&action), rows);

		// A property of another type gives an empty list, as a missing one does below; neither
		// throws.
		action.setProperty ("SelectedRows", QVariant { "not rows" });
		QVERIFY (Util::GetSummarySelectedRows (&action).isEmpty ());

		QAction empty;
		QVERIFY (Util::GetSummarySelectedRows (&empty).isEmpty ());

		QObject notAction;
		notAction.setObjectName ("plain");
		// The cast gives both list elements the type QObject*, without which the loop's type could
		// not be deduced.
		for (const auto sender : { &notAction, static_cast<QObject*> (nullptr) })
			try
			{
				Util::GetSummarySelectedRows (sender);
				// Reached only if the call returns normally.
				QFAIL ("no exception");
			}
			catch (const std::runtime_error& e)
			{
				QVERIFY (QByteArray { e.what () }.startsWith ("sender is not a QAction* QObject("));
				if (sender)
					QVERIFY (QByteArray { e.what () }.contains ("plain"));
			}
	}
};

// QPixmap and the font classes need a GUI application, which the guiless main would not create.
QTEST_MAIN (UtilTest)
#include "utiltest.moc"
