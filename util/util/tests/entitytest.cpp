/*
 * Pins down how an Entity passes through a QDataStream, how two entities compare, and how one
 * travels inside a QVariant or QSettings. A slot ending in _data fills a table, and the slot of
 * the same name runs once per row. Streams come from Entity's writer or are built by hand from a
 * version, a payload and WriteTail's fields, with one item spoilt. The two largest tests read from
 * both a random-access and a sequential device. A failed read is judged by status, warnings and a
 * target that has kept its value.
 */
#include <QtTest>
#include <QBuffer>
#include <QDataStream>
#include <QBitmap>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCursor>
#include <QEasingCurve>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QKeySequence>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QRegion>
#include <QTextCharFormat>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTransform>
#include <functional>
#include <interfaces/structures.h>
#include <util/util/entitymetatype.h>
#include <tests/support/sequentialreader.h>

using Velnor::Entity;

// addColumn and QFETCH go through the meta-type system, which refuses a type that has not been
// declared to it.
Q_DECLARE_METATYPE (QDataStream::Status)

// The flag word is a signed 32-bit integer, in memory as in the stream.
static_assert (std::is_same_v<Velnor::TaskParameters::Int, qint32>);

namespace
{
	// The stream has Qt's default version and big-endian order. It keeps no buffer of its own, so
	// the array is complete although it is returned while the stream is still open.
	template<typename F>
	QByteArray Write (F&& writer)
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		writer (out);
		return result;
	}

	QByteArray Serialize (const Entity& e)
	{
		return Write ([&e] (QDataStream& out) { out << e; });
	}

	// The fields after the payload, as a version 1 or 2 stream has them.
	void WriteTail (QDataStream& out, qint32 flags, const QVariantMap& extras = {})
	{
		// The literals are made QStrings first: a bare char pointer would be streamed as a byte
		// count and 8-bit text, not as UTF-16.
		out << QString { "/tmp/x" } << QString { "text/plain" } << flags << extras;
	}

	// Lets a row put any bit pattern into the flag word, even bits that no flag has. The payload
	// is 1, so the result compares with Make (1, ...).
	QByteArray WithFlags (qint32 flags)
	{
		return Write ([flags] (QDataStream& out)
				{
					out << qint16 { 2 } << QVariant { 1 };
					WriteTail (out, flags);
				});
	}

	// Location and mime type are the ones WriteTail writes, so an entity made here can be compared
	// whole with one read from a hand-built stream.
	Entity Make (const QVariant& payload, Velnor::TaskParameters params = {}, const QVariantMap& extras = {})
	{
		return { payload, "/tmp/x", "text/plain", params, extras };
	}

	// Warnings are matched as whole texts, so this has to equal the normalized signature down to
	// its spacing. A changed parameter list in the reader needs a change here.
	const QString Reader { "QDataStream& operator>>(QDataStream&, Velnor::Entity&)" };
	// Which prefix a row takes depends on what the reason ends in: nothing more for the first, the
	// offending number for the second, a type number and name for the third.
	const QString Corrupt1 { "bool Velnor::Util::{anonymous}::Checker::Corrupt(const char*)" };
	const QString Corrupt2 { "bool Velnor::Util::{anonymous}::Checker::Corrupt(const char*, qint64)" };
	const QString CorruptType { "bool Velnor::Util::{anonymous}::Checker::CorruptType(const char*, int)" };

	// The check's reason, then the reader's refusal.
	QStringList Refused (const QString& reason)
	{
		// The count matters too: roundTrip takes two warnings as the sign that the check, not the
		// reader's version test, turned the stream down.
		return { reason, Reader + " refusing malformed entity" };
	}

	QByteArray Png (int width, int height)
	{
		QImage image { width, height, QImage::Format_RGB32 };
		// A new QImage has undefined pixels; filling it makes the encoded bytes the same on each
		// run.
		image.fill (Qt::red);
		QBuffer buffer;
		buffer.open (QIODevice::WriteOnly);
		image.save (&buffer, "PNG");
		return buffer.data ();
	}

	// A PNG whose header claims far more pixels than its data holds.
	QByteArray InflatedPng ()
	{
		auto png = Png (4, 4);
		// A PNG starts with an 8-byte signature and a 4-byte chunk length, so "IHDR" is found at
		// 12 and the width begins at 16, with the height right after it.
		const int ihdr = png.indexOf ("IHDR") + 4;
		// Width and height are 4-byte big-endian numbers. Each becomes 00 7f 00 00, that is
		// 8323072, which is still positive as a signed number, so the claimed size and not its
		// sign is what is wrong.
		for (int i = 0; i < 8; ++i)
			png [ihdr + i] = i % 4 == 1 ? '\x7f' : '\0';
		return png;
	}
}

// QtTest runs the private slots in the order they are declared, apart from initTestCase, which
// goes first.
class EntityTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// Has to come before the tables are filled: the "v2 nested" row streams an Entity held by
		// a QVariant, which works only once the type's stream operators are registered.
		Velnor::Util::RegisterEntityMetaType ();
	}

	// Where a read should fail, "before" and "after" are the same full entity, so a field changed
	// on the way to the failure shows up. Where it should succeed, the target mostly starts empty.
	void roundTrip_data ()
	{
		QTest::addColumn<QByteArray> ("stream");
		QTest::addColumn<Entity> ("before");
		QTest::addColumn<Entity> ("after");
		QTest::addColumn<QDataStream::Status> ("status");
		QTest::addColumn<QStringList> ("warnings");

		const Entity empty;
		const auto full = Make (QUrl { "http://example.com/a?b=c" },
				Velnor::UserAction | Velnor::DontAsk | Velnor::FromEnvironment,
				{ { "A", 1 }, { "B", QStringList { "x", "y" } }, { "UserVisibleName", "name" } });
		// The "Inner" extra makes the reader call itself through the variant's registered
		// operators. The date is in UTC, so the row does not depend on the machine's time zone.
		const auto nested = Make (QVariantList { QVariantMap { { "k", QVariantList { 1, "two", QByteArray { "3" } } } } },
				Velnor::HandleOnly,
				{ { "Inner", QVariant::fromValue (full) }, { "When", QDateTime { { 2020, 1, 2 }, { 3, 4, 5 }, Qt::UTC } } });

		QTest::newRow ("v2 default") << Serialize (empty) << empty << empty << QDataStream::Ok << QStringList {};
		QTest::newRow ("v2 full") << Serialize (full) << empty << full << QDataStream::Ok << QStringList {};
		QTest::newRow ("v2 nested") << Serialize (nested) << empty << nested << QDataStream::Ok << QStringList {};
		// PNG data held as a byte array has to come back as bytes; the next row has decoded
		// images, which travel as images.
		const auto withImage = Make (Png (8, 8));
		QTest::newRow ("v2 png bytes") << Serialize (withImage) << empty << withImage << QDataStream::Ok << QStringList {};
		// The sides are swapped, 6 by 2 and 2 by 6, so a payload and an extra taken for each other
		// could not pass.
		const auto image = Make (QImage::fromData (Png (6, 2)), Velnor::UserAction, { { "Image", QImage::fromData (Png (2, 6)) } });
		QTest::newRow ("v2 image") << Serialize (image) << empty << image << QDataStream::Ok << QStringList {};

		QTest::newRow ("v1 byte array")
				<< Write ([] (QDataStream& out)
						{
							// Version 1 has a bare byte array where version 2 has a variant with
							// its type. The writer produces version 2 alone, so this form must be
							// built by hand.
							out << qint16 { 1 } << QByteArray { "payload" };
							WriteTail (out, Velnor::UserAction, { { "K", "V" } });
						})
				<< empty
				<< Make (QByteArray { "payload" }, Velnor::UserAction, { { "K", "V" } })
				<< QDataStream::Ok << QStringList {};

		// 0x10 is the one gap in the low 13 bits of the reader's flag table, so nothing is set
		// from it.
		QTest::newRow ("flag 0x10 dropped") << WithFlags (0x10) << empty << Make (1) << QDataStream::Ok << QStringList {};
		// -1 has all 32 bits set. The table keeps twelve of them: 0x1FFF without 0x10 is 0x1FEF.
		QTest::newRow ("all ones masked") << WithFlags (-1) << empty
				<< Make (1, Velnor::TaskParameters { 0x1FEF }) << QDataStream::Ok << QStringList {};
		// The reader ORs flags into those the target has but replaces the other fields: payload 0
		// becomes 1, while UserAction stays beside DontAsk.
		QTest::newRow ("flags added to existing") << WithFlags (Velnor::DontAsk)
				<< Make (0, Velnor::UserAction)
				<< Make (1, Velnor::UserAction | Velnor::DontAsk) << QDataStream::Ok << QStringList {};

		// The nearest numbers on both sides of 1 and 2, and a negative one, as the version is
		// signed. Just one warning is expected: the check lets these pass and the reader itself
		// stops, with the version already taken from the stream.
		for (const qint16 version : { 0, 3, -1 })
			QTest::addRow ("unknown version %d", version)
					<< Write ([version] (QDataStream& out) { out << version << QVariant { 5 }; })
					<< full << full << QDataStream::ReadCorruptData
					<< QStringList { Reader + " unknown version " + QString::number (version) };

		const auto fullBytes = Serialize (full);
		// Extras are written greatest key first, so the stream ends with the four-byte int of "A".
		// Cutting three bytes leaves all the earlier fields whole, and still none of them may
		// reach the target.
		QTest::newRow ("truncated") << fullBytes.left (fullBytes.size () - 3)
				<< full << full << QDataStream::ReadPastEnd << QStringList {};
		QTest::newRow ("empty stream") << QByteArray {} << full << full << QDataStream::ReadPastEnd << QStringList {};

		QTest::newRow ("list count beyond data")
				<< Write ([] (QDataStream& out)
						{
							// On the wire a variant is a type number, a byte telling whether it is
							// null, then the value, which for a list starts with a count. Here
							// 2147483647 elements are announced and none follow, so the read must
							// end before room is made for them.
							out << qint16 { 2 } << quint32 { QMetaType::QVariantList } << qint8 { 0 } << quint32 { 0x7fffffff };
						})
				<< full << full << QDataStream::ReadPastEnd << QStringList {};
		// A string starts with its length in bytes, where 0xffffffff stands for a null string.
		// 0xfffffffe is thus the greatest even length a real string can claim.
		QTest::newRow ("string count beyond data")
				<< Write ([] (QDataStream& out) { out << qint16 { 2 } << QVariant {} << quint32 { 0xfffffffe }; })
				<< full << full << QDataStream::ReadPastEnd << QStringList {};
		QTest::newRow ("extras count beyond data")
				<< Write ([] (QDataStream& out)
						{
							// Two null strings and a zero flag word lead up to the extras, whose
							// map then claims 268435456 entries.
							out << qint16 { 2 } << QVariant {} << QString {} << QString {} << qint32 { 0 } << quint32 { 0x10000000 };
						})
				<< full << full << QDataStream::ReadPastEnd << QStringList {};

		// Strings are UTF-16, so a byte length must be even. Twenty bytes follow the 3, a count of
		// four and sixteen letters, so the data does not run out first and oddness is the sole
		// reason.
		QTest::newRow ("odd string length")
				<< Write ([] (QDataStream& out) { out << qint16 { 2 } << QVariant {} << quint32 { 3 } << QByteArray (16, 'x'); })
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt1 + " odd string length");

		QTest::newRow ("nesting too deep")
				<< Write ([] (QDataStream& out)
						{
							out << qint16 { 2 };
							// Each turn opens a list of one element, nine bytes long, whose
							// element is the next list. The counts are all true; what is refused
							// is the depth, since a recursive reader takes a further stack frame
							// for each level.
							for (int i = 0; i < 100; ++i)
								out << quint32 { QMetaType::QVariantList } << qint8 { 0 } << quint32 { 1 };
							out << QVariant { 1 };
							WriteTail (out, 0);
						})
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt1 + " nesting too deep");

		QTest::newRow ("type number above 30 bits")
				<< Write ([] (QDataStream& out)
						{
							// The low bits are a valid type, Int, which is 2, so the number is
							// 2147483648 + 2 = 2147483650. Ignoring the top bit would turn it into
							// a good int.
							out << qint16 { 2 } << quint32 { 0x80000000 | QMetaType::Int } << qint8 { 0 } << qint32 { 1 };
							WriteTail (out, 0);
						})
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt2 + " bad type number 2147483650");

		QTest::newRow ("bad time spec")
				<< Write ([] (QDataStream& out)
						{
							// A QDateTime is a date, a time and one signed byte for its
							// Qt::TimeSpec. Those values run from 0 to 3, so -1 lies just below
							// them.
							out << qint16 { 2 } << quint32 { QMetaType::QDateTime } << qint8 { 0 }
									<< QDate { 2020, 1, 1 } << QTime { 1, 2 } << qint8 { -1 };
							WriteTail (out, 0);
						})
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt2 + " bad time spec -1");

		QTest::newRow ("unknown time zone")
				<< Write ([] (QDataStream& out)
						{
							// With Qt::TimeZone the zone's id follows. On Unix an id names a file
							// below the system's zone directory, so one that climbs out of it has
							// to be turned down before it is looked up.
							out << qint16 { 2 } << quint32 { QMetaType::QDateTime } << qint8 { 0 }
									<< QDate { 2020, 1, 1 } << QTime { 1, 2 } << qint8 { Qt::TimeZone }
									<< QString { "../../../../dev/stdin" };
							WriteTail (out, 0);
						})
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt1 + " unknown time zone");

		// Qt itself supplies zones with ids of this form, so the row does not need the system's
		// zone data.
		const auto zoned = Make (QDateTime { { 2020, 1, 2 }, { 3, 4 }, QTimeZone { "UTC+02:00" } });
		QTest::newRow ("known time zone") << Serialize (zoned) << empty << zoned << QDataStream::Ok << QStringList {};

		QTest::newRow ("failure inside a list stops the read")
				<< Write ([] (QDataStream& out)
						{
							// No warning is expected, as the check accepts this: the JSON object's
							// bytes are properly counted. Qt's own reader then finds that "x" is
							// not JSON and sets the status. The second element and a good tail
							// follow, yet the target must stay as it was.
							out << qint16 { 2 } << quint32 { QMetaType::QVariantList } << qint8 { 0 } << quint32 { 2 }
									<< quint32 { QMetaType::QJsonObject } << qint8 { 0 } << QByteArray { "x" }
									<< QVariant { 1 };
							WriteTail (out, 0);
						})
				<< full << full << QDataStream::ReadCorruptData << QStringList {};

		QTest::newRow ("image larger than its data")
				<< Write ([] (QDataStream& out)
						{
							// A QImage is a number, 0 for a null image and 1 otherwise, followed
							// by the PNG data without a length. Hence writeRawData below:
							// streaming the byte array would put a count in front.
							out << qint16 { 2 } << quint32 { QMetaType::QImage } << qint8 { 0 } << qint32 { 1 };
							out.writeRawData (InflatedPng ().constData (), InflatedPng ().size ());
							WriteTail (out, 0);
						})
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt1 + " png size beyond its data");
		// Values the check refuses although Qt's own reader takes them.
		const auto value = [] (int type, const std::function<void (QDataStream&)>& body)
		{
			// Puts a good variant header before the body and a good tail after it, so what the
			// body writes is the one thing to refuse. Holding the body by reference is enough,
			// because Write calls it at once.
			return Write ([type, &body] (QDataStream& out)
					{
						out << qint16 { 2 } << quint32 ( type ) << qint8 { 0 };
						body (out);
						WriteTail (out, 0);
					});
		};
		// A pointer in a stream is an address from whichever process wrote it, and means nothing
		// in this one. 39 here and 31 in the next row are Qt 5's numbers for the two types.
		QTest::newRow ("object pointer")
				<< value (QMetaType::QObjectStar, [] (QDataStream& out) { out << quint64 { 0x1234 }; })
				<< full << full << QDataStream::ReadCorruptData
				<< Refused (CorruptType + " cannot check a value of type 39 QObject*");
		QTest::newRow ("void pointer")
				<< value (QMetaType::VoidStar, [] (QDataStream& out) { out << quint64 { 0x1234 }; })
				<< full << full << QDataStream::ReadCorruptData
				<< Refused (CorruptType + " cannot check a value of type 31 void*");
		// An easing curve is written as its type, the address of its function and whether settings
		// follow. The curve type is a good one; payloadRoundTrip reads the same type back with the
		// address this process gives it.
		QTest::newRow ("easing function from elsewhere")
				<< value (QMetaType::QEasingCurve,
						[] (QDataStream& out) { out << quint8 { QEasingCurve::InOutQuad } << quint64 { 0x4141414141414141 } << false; })
				<< full << full << QDataStream::ReadCorruptData
				<< Refused (Corrupt1 + " easing curve with a function address from elsewhere");
		// A custom curve runs a function supplied by the program, which a stream cannot carry. It
		// is refused even with a null address.
		QTest::newRow ("custom easing curve")
				<< value (QMetaType::QEasingCurve,
						[] (QDataStream& out) { out << quint8 { QEasingCurve::Custom } << quint64 { 0 } << false; })
				<< full << full << QDataStream::ReadCorruptData
				<< Refused (Corrupt1 + " easing curve with a function address from elsewhere");
		QEasingCurve longBezier { QEasingCurve::BezierSpline };
		// Each segment adds three points, so ten make the 30 in the expected warning. The points
		// themselves are regular and end at (1, 1).
		for (int i = 1; i <= 10; ++i)
			longBezier.addCubicBezierSegment ({ 0, 0 }, { 1, 1 }, { i / 10., i / 10. });
		QTest::newRow ("bezier curve of ten segments") << Serialize (Make (longBezier)) << full << full
				<< QDataStream::ReadCorruptData << Refused (Corrupt2 + " bad spline easing curve 30");
		// 20 falls into the gap between Qt::ConicalGradientPattern, 17, and Qt::TexturePattern,
		// 24.
		QTest::newRow ("brush style")
				<< value (QMetaType::QBrush, [] (QDataStream& out) { out << quint8 { 20 } << QColor { Qt::red } << QTransform {}; })
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt2 + " bad brush style 20");
		// 7 is one past Qt::CustomDashLine, the last real style.
		QTest::newRow ("pen style")
				<< value (QMetaType::QPen, [] (QDataStream& out) { out << quint16 { 7 } << false; })
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt2 + " bad pen style 7");
		// The count of 20 is right: four bytes of command and sixteen of rectangle. So the command
		// itself is refused; an ellipse 1048576 units wide would swell from these few bytes into a
		// huge list of rectangles.
		QTest::newRow ("region ellipse")
				<< value (QMetaType::QRegion,
						[] (QDataStream& out) { out << quint32 { 20 } << qint32 { 2 } << QRect { 0, 0, 1 << 20, 1 << 20 }; })
				<< full << full << QDataStream::ReadCorruptData
				<< Refused (Corrupt1 + " region other than a list of rectangles");
		QTest::newRow ("icon entry naming a file")
				<< value (QMetaType::QIcon,
						[] (QDataStream& out)
						{
							// One entry: a null pixmap, written as 0, then file name, size, mode
							// and state. For a null pixmap Qt's engine turns to the named file,
							// and /dev/zero has no end.
							out << QString { "QPixmapIconEngine" } << qint32 { 1 } << qint32 { 0 } << QString { "/dev/zero" }
									<< QSize { 16, 16 } << quint32 { 0 } << quint32 { 0 };
						})
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt1 + " icon entry naming a file to load");
		// A theme icon is a plain name looked up in the theme's directories; with separators in it
		// the lookup would leave them.
		QTest::newRow ("theme icon with a path")
				<< value (QMetaType::QIcon,
						[] (QDataStream& out) { out << QString { "QIconLoaderEngine" } << QString { "../../../tmp/x" }; })
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt1 + " theme icon name with a path");
		// For an engine name it has no built-in engine for, Qt looks for a plug-in. The expected
		// text names Checker::Icon and none of the shared prefixes above.
		QTest::newRow ("icon engine of a plug-in")
				<< value (QMetaType::QIcon, [] (QDataStream& out) { out << QString { "svg" } << qint32 { 0 } << qint32 { 0 }; })
				<< full << full << QDataStream::ReadCorruptData
				<< Refused ("bool Velnor::Util::{anonymous}::Checker::Icon() refusing the icon engine \"svg\"");
		// QJsonValue's types are 0 to 5, and 0x80 for undefined, so 9 is none of them.
		QTest::newRow ("json value type")
				<< value (QMetaType::QJsonValue, [] (QDataStream& out) { out << quint8 { 9 }; })
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt2 + " bad json value type 9");
		// Arrays announcing a million elements each, nested.
		QTest::newRow ("cbor counts beyond data")
				<< value (QMetaType::QCborValue,
						[] (QDataStream& out) { out << QByteArray::fromHex ("9a000fffff").repeated (50); })
				<< full << full << QDataStream::ReadCorruptData << Refused (Corrupt1 + " bad cbor data");
	}

	void roundTrip ()
	{
		QFETCH (QByteArray, stream);
		QFETCH (Entity, before);
		QFETCH (Entity, after);
		QFETCH (QDataStream::Status, status);
		QFETCH (QStringList, warnings);

		// Rows made by Refused have two warnings; an unknown version has one, and the other rows
		// have none.
		const bool refused = warnings.size () == 2;

		// Once from a random-access device, once from a sequential one.
		for (const bool sequential : { false, true })
		{
			// An expected message is used up when it arrives, and one that never arrives fails the
			// test. So they are announced anew for each device, before the read.
			for (const auto& warning : warnings)
				QTest::ignoreMessage (QtWarningMsg, warning.toUtf8 ().constData ());

			QBuffer buffer { &stream };
			buffer.open (QIODevice::ReadOnly);
			Velnor::TestSupport::SequentialReader pipe { stream };
			// The cast gives both branches a common type; the two device classes do not convert to
			// each other.
			QIODevice& dev = sequential ? static_cast<QIODevice&> (pipe) : buffer;

			QDataStream in { &dev };
			auto target = before;
			in >> target;
			QCOMPARE (in.status (), status);
			QCOMPARE (target, after);
			QCOMPARE (target.Parameters_, after.Parameters_);
			// A good entity must be read to its last byte, or whatever comes next in a stream
			// would be read from the wrong place.
			if (status == QDataStream::Ok && !stream.isEmpty ())
				QVERIFY (dev.atEnd ());
			// What the check refuses is left in the stream.
			if (refused || status == QDataStream::ReadPastEnd)
				QCOMPARE (dev.bytesAvailable (), qint64 { stream.size () });
		}
	}

	void streamVersionsAndOrder_data ()
	{
		QTest::addColumn<int> ("version");
		QTest::addColumn<int> ("byteOrder");
		QTest::newRow ("Qt 5.15 big endian") << int { QDataStream::Qt_5_15 } << int { QDataStream::BigEndian };
		QTest::newRow ("Qt 5.15 little endian") << int { QDataStream::Qt_5_15 } << int { QDataStream::LittleEndian };
		// Qt writes a QDateTime differently in 4.8, 5.0 and 5.15, so the check has to follow the
		// stream's version and cannot assume the newest form.
		QTest::newRow ("Qt 4.8") << int { QDataStream::Qt_4_8 } << int { QDataStream::BigEndian };
		QTest::newRow ("Qt 5.0") << int { QDataStream::Qt_5_0 } << int { QDataStream::BigEndian };
	}

	void streamVersionsAndOrder ()
	{
		QFETCH (int, version);
		QFETCH (int, byteOrder);

		const auto e = Make (QVariantMap { { "d", QDateTime { { 2021, 5, 6 }, { 7, 8, 9 } } }, { "f", 1.5 } },
				Velnor::DontAsk, { { "A", QStringList { "a" } }, { "B", QPointF { 1, 2 } } });

		QByteArray bytes;
		{
			QDataStream out { &bytes, QIODevice::WriteOnly };
			// The bytes record neither version nor byte order. Both must be set before the first
			// item is written, and to the same values again on the reading side.
			out.setVersion (version);
			out.setByteOrder (static_cast<QDataStream::ByteOrder> (byteOrder));
			out << e;
		}

		QDataStream in { bytes };
		in.setVersion (version);
		in.setByteOrder (static_cast<QDataStream::ByteOrder> (byteOrder));
		Entity read;
		in >> read;
		QCOMPARE (in.status (), QDataStream::Ok);
		QVERIFY (in.atEnd ());
		QCOMPARE (read, e);
	}

	// The values that the system's components and Qt's own stream put into an
	// entity, as the payload, an extra or inside a list or map, read back as
	// Qt reads them; what the reader refuses is in refusedValues.
	void payloadRoundTrip_data ()
	{
		QTest::addColumn<QVariant> ("value");
		QTest::addColumn<int> ("version");

		QImage rgb { 5, 3, QImage::Format_RGB32 };
		rgb.fill (Qt::green);
		// One pixel that differs from the flat colour makes shifted rows or columns visible.
		rgb.setPixel (1, 1, qRgb (1, 2, 3));
		QImage argb { 4, 4, QImage::Format_ARGB32 };
		argb.fill (qRgba (10, 20, 30, 40));
		QImage gray { 7, 2, QImage::Format_Grayscale8 };
		gray.fill (77);
		// Flat colour packs nearly as tightly as deflate can.
		QImage large { 1000, 1000, QImage::Format_RGB32 };
		// The counterpart of the inflated PNG in roundTrip_data: a limit on pixels per byte must
		// still admit a million real ones in a small file.
		large.fill (Qt::white);

		const QDateTime local { { 2021, 5, 6 }, { 7, 8, 9, 10 } };

		QFont font { "DejaVu Sans", 11 };
		font.setBold (true);
		font.setFamilies ({ "DejaVu Sans", "Liberation Sans" });
		font.setLetterSpacing (QFont::AbsoluteSpacing, 1.5);
		// Each kind of gradient has its own fields: two points here, centre, radius and focal
		// point for the radial one, centre and angle for the conical one.
		QLinearGradient linear { 0, 0, 10, 20 };
		linear.setColorAt (0, Qt::red);
		linear.setColorAt (1, Qt::blue);
		QRadialGradient radial { 5, 5, 3, 4, 4 };
		radial.setColorAt (0.5, Qt::green);
		radial.setSpread (QGradient::ReflectSpread);
		QConicalGradient conical { 1, 2, 30 };
		conical.setColorAt (0, Qt::black);
		conical.setCoordinateMode (QGradient::ObjectMode);
		QPen dashed { QBrush { linear }, 2.5, Qt::DashDotLine, Qt::RoundCap, Qt::BevelJoin };
		QPen custom { Qt::darkRed };
		// Setting a pattern changes the pen's style to Qt::CustomDashLine, the highest one the
		// check has to accept.
		custom.setDashPattern ({ 1, 2, 3, 4 });
		custom.setDashOffset (0.5);
		QPalette palette { Qt::darkCyan };
		// Makes the palette contain a gradient, so reading it leads through the full form of a
		// brush.
		palette.setBrush (QPalette::Window, QBrush { linear });
		palette.setColor (QPalette::Disabled, QPalette::Text, Qt::gray);
		QIcon icon;
		icon.addPixmap (QPixmap::fromImage (rgb));
		// A mode and state other than the defaults show whether these two fields survive. Both
		// entries carry pixmaps, not file names, and so must be accepted.
		icon.addPixmap (QPixmap::fromImage (argb), QIcon::Disabled, QIcon::On);
		QBitmap cursorBits { 16, 16 };
		cursorBits.fill (Qt::color1);
		QTextCharFormat charFormat;
		charFormat.setFontWeight (QFont::Bold);
		charFormat.setForeground (Qt::red);
		// A format is a map from property numbers to variants. This one holds a pen, a brush, a
		// string list and, under UserProperty, a list of variants, so nested values are reached
		// through it.
		charFormat.setTextOutline (custom);
		charFormat.setFontFamilies ({ "a", "b" });
		charFormat.setAnchorHref ("http://example.com");
		charFormat.setProperty (QTextFormat::UserProperty, QVariantList { 1, "x" });
		QEasingCurve bounce { QEasingCurve::OutBounce };
		// An amplitude gives the curve settings of its own, so the part after the function address
		// is written as well.
		bounce.setAmplitude (0.7);
		QEasingCurve bezier { QEasingCurve::BezierSpline };
		bezier.addCubicBezierSegment ({ 0.1, 0.2 }, { 0.3, 0.4 }, { 0.5, 0.5 });
		bezier.addCubicBezierSegment ({ 0.6, 0.7 }, { 0.8, 0.9 }, { 1, 1 });
		// Points of a TCB curve carry three further numbers each. They differ in the middle point,
		// 0.1, 0.2 and 0.3, so swapped fields would show.
		QEasingCurve tcb { QEasingCurve::TCBSpline };
		tcb.addTCBSegment ({ 0, 0 }, 0, 0, 0);
		tcb.addTCBSegment ({ 0.5, 0.7 }, 0.1, 0.2, 0.3);
		tcb.addTCBSegment ({ 1, 1 }, 0, 0, 0);
		QCborMap cborMap;
		// CBOR keys need not be strings, so one is an integer. The array mixes integer, text,
		// bytes, floating-point, boolean and undefined elements, each with an encoding of its own.
		cborMap [1] = QCborArray { 1, "two", QByteArray { "3" }, 4.5, true, QCborValue {} };
		cborMap [QStringLiteral ("when")] = QCborValue { QDateTime { { 2020, 1, 2 }, { 3, 4 }, Qt::UTC } };

		// The "string" literal is split because a hex escape would take the following "e" as a
		// further digit. "bytes" gives its length, 9, because the data begins with a zero byte,
		// where a C string would end.
		const QList<QPair<const char*, QVariant>> values
		{
			{ "url", QUrl { "https://example.com/a b?c=d#e" } },
			{ "file url", QUrl::fromLocalFile ("/tmp/some file.txt") },
			{ "string", QString::fromUtf8 ("Gr\xc3\xbc\xc3\x9f" "e") },
			{ "null string", QString {} },
			{ "bytes", QByteArray { "\0\1\2 bytes", 9 } },
			{ "string list", QStringList { "a", {}, "c" } },
			{ "byte array list", QVariant::fromValue (QByteArrayList { "a", "b" }) },
			{ "variant list", QVariantList { 1, "two", QUrl { "http://three" }, QByteArray { "4" } } },
			{ "variant map", QVariantMap { { "url", QUrl { "http://x" } }, { "list", QStringList { "y" } } } },
			{ "variant hash", QVariantHash { { "k", 1.5 } } },
			{ "int", -5 },
			{ "uint", 5u },
			{ "long long", -(qint64 { 1 } << 40) },
			{ "unsigned long long", ~quint64 { 0 } },
			{ "double", 2.25 },
			{ "float", 1.5f },
			{ "bool", true },
			{ "char", QChar { 0x263A } },
			{ "date", QDate { 1999, 12, 31 } },
			{ "time", QTime { 23, 59, 58, 999 } },
			{ "local date time", local },
			{ "utc date time", QDateTime { { 2020, 2, 29 }, { 1, 2, 3 }, Qt::UTC } },
			{ "offset date time", QDateTime { { 2020, 2, 29 }, { 1, 2, 3 }, Qt::OffsetFromUTC, 5400 } },
			{ "zoned date time", QDateTime { { 2020, 7, 1 }, { 1, 2, 3 }, QTimeZone { "Europe/Berlin" } } },
			{ "invalid date time", QDateTime {} },
			{ "rgb image", rgb },
			{ "argb image", argb },
			{ "grayscale image", gray },
			{ "large flat image", large },
			{ "null image", QImage {} },
			{ "invalid", QVariant {} },
			{ "key sequence", QVariant::fromValue (QKeySequence { "Ctrl+K, Alt+F4" }) },
			{ "key sequence list", QVariant::fromValue (QVariantList { QKeySequence { "Ctrl+A" }, QKeySequence {} }) },
			{ "pixmap", QVariant::fromValue (QPixmap::fromImage (argb)) },
			{ "font", QVariant::fromValue (font) },
			{ "solid brush", QVariant::fromValue (QBrush { Qt::magenta, Qt::Dense3Pattern }) },
			{ "linear gradient brush", QVariant::fromValue (QBrush { linear }) },
			{ "radial gradient brush", QVariant::fromValue (QBrush { radial }) },
			{ "conical gradient brush", QVariant::fromValue (QBrush { conical }) },
			{ "texture brush", QVariant::fromValue (QBrush { rgb }) },
			{ "pen", QVariant::fromValue (dashed) },
			{ "custom dash pen", QVariant::fromValue (custom) },
			{ "palette", QVariant::fromValue (palette) },
			{ "pixmap icon", QVariant::fromValue (icon) },
			{ "theme icon", QVariant::fromValue (QIcon::fromTheme ("document-open")) },
			{ "null icon", QVariant::fromValue (QIcon {}) },
			{ "shape cursor", QVariant::fromValue (QCursor { Qt::PointingHandCursor }) },
			{ "pixmap cursor", QVariant::fromValue (QCursor { QPixmap::fromImage (argb), 1, 2 }) },
			{ "bitmap cursor", QVariant::fromValue (QCursor { cursorBits, cursorBits, 3, 4 }) },
			{ "empty region", QVariant::fromValue (QRegion {}) },
			{ "rectangle region", QVariant::fromValue (QRegion { 1, 2, 3, 4 }) },
			{ "region of rectangles", QVariant::fromValue (QRegion { 1, 2, 3, 4 } + QRegion { 10, 10, 5, 5 } + QRegion { -3, 20, 2, 2 }) },
			{ "text format", QVariant::fromValue (QTextFormat { charFormat }) },
			{ "plain easing curve", QVariant::fromValue (QEasingCurve { QEasingCurve::InOutQuad }) },
			{ "bounce easing curve", QVariant::fromValue (bounce) },
			{ "bezier easing curve", QVariant::fromValue (bezier) },
			{ "tcb easing curve", QVariant::fromValue (tcb) },
			{ "json null", QVariant::fromValue (QJsonValue {}) },
			{ "json bool", QVariant::fromValue (QJsonValue { true }) },
			{ "json double", QVariant::fromValue (QJsonValue { 2.5 }) },
			{ "json string", QVariant::fromValue (QJsonValue { "text" }) },
			{ "json array value", QVariant::fromValue (QJsonValue { QJsonArray { 1, "x", QJsonObject { { "k", false } } } }) },
			{ "json object value", QVariant::fromValue (QJsonValue { QJsonObject { { "a", QJsonArray {} } } }) },
			{ "json undefined", QVariant::fromValue (QJsonValue { QJsonValue::Undefined }) },
			{ "json document", QVariant::fromValue (QJsonDocument { QJsonObject { { "a", 1 } } }) },
			{ "cbor integer", QVariant::fromValue (QCborValue { -42 }) },
			{ "cbor string", QVariant::fromValue (QCborValue { "text" }) },
			{ "cbor array", QVariant::fromValue (QCborArray { 1, QCborMap { { "k", QCborArray { 2, 3 } } } }) },
			{ "cbor map", QVariant::fromValue (cborMap) },
			{ "cbor tagged value", QVariant::fromValue (QCborValue { QUrl { "http://example.com" } }) },
			{ "cbor simple type", QVariant::fromValue (QCborSimpleType { 32 }) },
		};

		// Each value is paired with each version, except the Bezier curve, for which 5.15 alone
		// remains.
		const QList<QPair<const char*, int>> versions
		{
			{ "Qt 4.0", QDataStream::Qt_4_0 },
			{ "Qt 4.8", QDataStream::Qt_4_8 },
			{ "Qt 5.0", QDataStream::Qt_5_0 },
			{ "Qt 5.2", QDataStream::Qt_5_2 },
			{ "Qt 5.15", QDataStream::Qt_5_15 },
		};

		for (const auto& value : values)
			for (const auto& version : versions)
				// Before Qt 5.13 a Bezier curve is written without its points.
				if (value.second != QVariant::fromValue (bezier) || version.second >= QDataStream::Qt_5_13)
					QTest::addRow ("%s, %s", value.first, version.first) << value.second << version.second;
	}

	void payloadRoundTrip ()
	{
		QFETCH (QVariant, value);
		QFETCH (int, version);

		// Sends the bare variant through Qt's own operators. An old version may change a value, so
		// the entity is held to this result and not to the original.
		const auto viaQt = [version] (const QVariant& v)
		{
			QByteArray bytes;
			{
				QDataStream out { &bytes, QIODevice::WriteOnly };
				out.setVersion (version);
				out << v;
			}
			QDataStream in { bytes };
			in.setVersion (version);
			QVariant result;
			in >> result;
			return result;
		};
		// Takes a QVariant as well as an Entity, and gives a measure that also works for types
		// whose == does not look at content.
		const auto bytesOf = [version] (const auto& v)
		{
			QByteArray bytes;
			QDataStream out { &bytes, QIODevice::WriteOnly };
			out.setVersion (version);
			out << v;
			return bytes;
		};
		// Pixmaps, icons and cursors compare by identity, not by content.
		const bool comparable = value == value &&
				!QList<int> { QMetaType::QPixmap, QMetaType::QIcon, QMetaType::QCursor }.contains (value.userType ()) &&
				!(value.userType () == QMetaType::QBrush && value.value<QBrush> ().style () == Qt::TexturePattern);
		// Old stream versions lose what they cannot say, such as time zones.
		if (version == QDataStream::Qt_5_15)
			QCOMPARE (bytesOf (viaQt (value)), bytesOf (value));

		const auto wrap = [] (const QVariant& v)
		{
			// With the same value in four places, a length misjudged in one of them spoils what is
			// read after it.
			return Make (v, Velnor::DontAsk, { { "Value", v }, { "List", QVariantList { v } }, { "Map", QVariantMap { { "v", v } } } });
		};

		QByteArray bytes;
		{
			QDataStream out { &bytes, QIODevice::WriteOnly };
			out.setVersion (version);
			// The 42 marks the end: it comes back intact only if the read took exactly the
			// entity's bytes. On reading, its variable starts at 0, so a skipped read cannot pass
			// for it.
			out << wrap (value) << qint32 { 42 };
			QCOMPARE (out.status (), QDataStream::Ok);
		}

		const auto expected = wrap (viaQt (value));
		for (const bool sequential : { false, true })
		{
			QBuffer buffer { &bytes };
			buffer.open (QIODevice::ReadOnly);
			Velnor::TestSupport::SequentialReader pipe { bytes };
			QDataStream in { sequential ? static_cast<QIODevice*> (&pipe) : &buffer };
			in.setVersion (version);
			Entity read;
			qint32 after = 0;
			in >> read >> after;
			QCOMPARE (in.status (), QDataStream::Ok);
			QCOMPARE (after, 42);
			QVERIFY (in.atEnd ());

			QCOMPARE (bytesOf (read), bytesOf (expected));
			// Values unequal to themselves and those Qt compares by identity have had their bytes
			// compared above; the rest must also be equal as values.
			if (comparable)
			{
				QCOMPARE (read.Payload_, expected.Payload_);
				QCOMPARE (read.Additional_, expected.Additional_);
				QCOMPARE (read, expected);
			}
		}
	}

	// A theme icon travels by its name.
	void themeIconByName ()
	{
		// Built by hand because QIcon::fromTheme gives a null icon where the theme lacks the name,
		// so the "theme icon" row need not hold a named icon on each machine.
		const auto bytes = Write ([] (QDataStream& out)
				{
					out << qint16 { 2 } << quint32 { QMetaType::QIcon } << qint8 { 0 }
							<< QString { "QIconLoaderEngine" } << QString { "document-open" };
					WriteTail (out, 0);
				});
		QDataStream in { bytes };
		Entity read;
		in >> read;
		QCOMPARE (in.status (), QDataStream::Ok);
		QVERIFY (in.atEnd ());
		// Just the type is compared, since whether the icon has pictures depends on the installed
		// theme.
		QCOMPARE (read.Payload_.userType (), int { QMetaType::QIcon });
	}

	void extrasWrittenGreatestKeyFirst ()
	{
		const auto bytes = Serialize (Make ({}, {}, { { "A", 1 }, { "B", 2 } }));
		// The key is searched for with its length, 00 00 00 02 00 41 for "A", so a single letter
		// in another string is no match.
		const auto keyA = Write ([] (QDataStream& out) { out << QString { "A" }; });
		const auto keyB = Write ([] (QDataStream& out) { out << QString { "B" }; });
		// Needed before the next check: a missing "B" would give -1, which is less than the
		// position of "A" and would pass as the right order.
		QVERIFY (bytes.indexOf (keyB) >= 0);
		QVERIFY (bytes.indexOf (keyB) < bytes.indexOf (keyA));
		// The version is a big-endian 16-bit number at the very start, 00 02.
		QVERIFY (bytes.startsWith (QByteArray::fromHex ("0002")));
	}

	void comparison_data ()
	{
		QTest::addColumn<Entity> ("a");
		QTest::addColumn<Entity> ("b");
		QTest::addColumn<bool> ("equal");
		// Both directions have a column because unequal entities may have neither less than the
		// other: mime type, location and flags must all be less.
		QTest::addColumn<bool> ("aLess");
		QTest::addColumn<bool> ("bLess");

		// Text fields are "b", which leaves "a" for a lesser value.
		const Entity base { 1, "b", "b", Velnor::UserAction, { { "k", 1 } } };
		auto lower = base;
		lower.Mime_ = "a";
		lower.Location_ = "a";
		lower.Parameters_ = Velnor::JustDownloaded;

		QTest::newRow ("same") << base << base << true << false << false;
		QTest::newRow ("all three less") << lower << base << false << true << false;

		auto otherLocation = base;
		otherLocation.Location_ = "a";
		QTest::newRow ("same mime, other location") << otherLocation << base << false << false << false;

		auto onlyMimeLess = base;
		onlyMimeLess.Mime_ = "a";
		QTest::newRow ("only mime less") << onlyMimeLess << base << false << false << false;

		// Payload and extras count for equality alone, so in this row and the two after it neither
		// side is less.
		auto otherPayload = base;
		otherPayload.Payload_ = 2;
		QTest::newRow ("other payload") << otherPayload << base << false << false << false;

		auto otherExtra = base;
		otherExtra.Additional_ ["k"] = 2;
		QTest::newRow ("other extra value") << otherExtra << base << false << false << false;

		auto moreExtras = base;
		moreExtras.Additional_ ["l"] = 1;
		QTest::newRow ("more extras") << moreExtras << base << false << false << false;

		// Starts from the lesser entity and raises the flags above those of the base: two lesser
		// fields out of three are not enough.
		auto otherFlags = lower;
		otherFlags.Parameters_ = Velnor::FromEnvironment;
		QTest::newRow ("greater flags") << otherFlags << base << false << false << false;
	}

	void comparison ()
	{
		QFETCH (Entity, a);
		QFETCH (Entity, b);
		QFETCH (bool, equal);
		QFETCH (bool, aLess);
		QFETCH (bool, bLess);

		QCOMPARE (a == b, equal);
		QCOMPARE (b == a, equal);
		QCOMPARE (a < b, aLess);
		QCOMPARE (b < a, bLess);
	}

	void metaTypeInVariant ()
	{
		// Repeats what initTestCase did, so the checks below also cover a second registration.
		Velnor::Util::RegisterEntityMetaType ();

		const auto id = qMetaTypeId<Entity> ();
		// A variant of a registered type is streamed with the type's name, as its number is given
		// out at run time. Both spellings must therefore lead to one type.
		QCOMPARE (QMetaType::type ("Velnor::Entity"), id);
		QCOMPARE (QMetaType::type ("Entity"), id);

		const auto e = Make (QUrl { "file:///tmp/a" }, Velnor::UserAction, { { "Priority", 2 } });
		QByteArray bytes;
		{
			QDataStream out { &bytes, QIODevice::WriteOnly };
			out << QVariant::fromValue (e);
		}

		QDataStream in { bytes };
		QVariant read;
		in >> read;
		QCOMPARE (in.status (), QDataStream::Ok);
		QCOMPARE (read.userType (), id);
		QCOMPARE (read.value<Entity> (), e);
		// Qt compares variants of such a type by content only if a comparison was registered for
		// it; otherwise two separate copies are unequal.
		QCOMPARE (read, QVariant::fromValue (e));
	}

	// Settings keep a variant in an old stream version.
	void savedInSettings ()
	{
		QImage image { 3, 3, QImage::Format_ARGB32 };
		image.fill (qRgba (1, 2, 3, 4));
		const auto e = Make (image, Velnor::UserAction | Velnor::FromEnvironment,
				{ { "When", QDateTime { { 2022, 3, 4 }, { 5, 6, 7 }, Qt::UTC } },
					{ "SourceURL", QUrl { "http://example.com/x" } },
					{ "Inner", QVariant::fromValue (Make (QStringList { "a", "b" })) } });

		// Declared before the settings objects, so the directory is removed after they are gone.
		const QTemporaryDir dir;
		QVERIFY (dir.isValid ());
		const auto path = dir.filePath ("entity.ini");
		{
			// The end of this block destroys the object, which writes out the pending value before
			// the path is opened again.
			QSettings settings { path, QSettings::IniFormat };
			settings.setValue ("Entity", QVariant::fromValue (e));
		}

		const QSettings settings { path, QSettings::IniFormat };
		const auto read = settings.value ("Entity");
		QCOMPARE (read.userType (), qMetaTypeId<Entity> ());
		QCOMPARE (read.value<Entity> (), e);
	}
};

// In a build with Qt's GUI module this macro creates a GUI application object, which QPixmap,
// QIcon and QCursor need. The moc file comes after the class because its code needs the full
// definition.
QTEST_MAIN (EntityTest)
#include "entitytest.moc"
