#include "entitystreamcheck.h"
#include <algorithm>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QEasingCurve>
#include <QGradient>
#include <QGuiApplication>
#include <QJsonValue>
#include <QPalette>
#include <QMetaType>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtDebug>
#include <interfaces/structures.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		// Deeper nesting of containers is refused: Qt's readers recurse once a level.
		constexpr int MaxDepth = 64;

		// Deflate never expands more than this, so no image holds more pixel bytes.
		constexpr qint64 MaxDeflateRatio = 1032;

		class Checker
		{
			QDataStream& In_;
			QIODevice& Dev_;
			QString * const Reason_;
			// The walk is of one variant, whose value nothing follows.
			bool OneVariant_ = false;
			int Depth_ = 0;
			EntityStreamCheck Result_ = EntityStreamCheck::Ok;
		public:
			Checker (QDataStream& in, QString *reason)
			: In_ { in }
			, Dev_ { *in.device () }
			, Reason_ { reason }
			{
			}

			EntityStreamCheck Run ()
			{
				Entity ();
				return Result_;
			}

			EntityStreamCheck RunVariant ()
			{
				OneVariant_ = true;
				Variant ();
				return Result_;
			}
		private:
			bool Fail (EntityStreamCheck result)
			{
				if (Result_ == EntityStreamCheck::Ok)
					Result_ = result;
				return false;
			}

			// What was refused, after the signature of the function that refused it:
			// logged, or kept for the caller without the signature.
			QDebug Refusal (const char *signature)
			{
				if (Reason_)
				{
					Reason_->clear ();
					return QDebug { Reason_ };
				}
				auto debug = qWarning ();
				debug << signature;
				return debug;
			}

			bool Corrupt (const char *what)
			{
				Refusal (VELNOR_FUNC_INFO)
						<< what;
				return Fail (EntityStreamCheck::Corrupt);
			}

			bool Corrupt (const char *what, qint64 value)
			{
				Refusal (VELNOR_FUNC_INFO)
						<< what
						<< value;
				return Fail (EntityStreamCheck::Corrupt);
			}

			bool CorruptType (const char *what, int type)
			{
				Refusal (VELNOR_FUNC_INFO)
						<< what
						<< type
						<< QMetaType::typeName (type);
				return Fail (EntityStreamCheck::Corrupt);
			}

			bool StatusOk ()
			{
				switch (In_.status ())
				{
				case QDataStream::Ok:
					return true;
				case QDataStream::ReadPastEnd:
					return Fail (EntityStreamCheck::PastEnd);
				default:
					return Corrupt ("read error");
				}
			}

			bool Need (qint64 bytes)
			{
				if (Dev_.bytesAvailable () < bytes)
					return Fail (EntityStreamCheck::PastEnd);
				return true;
			}

			bool Skip (qint64 bytes)
			{
				if (!Need (bytes))
					return false;
				return Dev_.seek (Dev_.pos () + bytes) || Fail (EntityStreamCheck::PastEnd);
			}

			template<typename T>
			bool Read (T& value)
			{
				if (!Need (sizeof (T)))
					return false;
				In_ >> value;
				return StatusOk ();
			}

			// Reads a value and steps back, so that a walker still sees it.
			template<typename T>
			bool Peek (T& value)
			{
				const auto pos = Dev_.pos ();
				if (!Read (value))
					return false;
				return Dev_.seek (pos) || Fail (EntityStreamCheck::PastEnd);
			}

			int DoubleSize () const
			{
				return In_.floatingPointPrecision () == QDataStream::SinglePrecision ? 4 : 8;
			}

			// QByteArray and QString share the form: a 32-bit byte count
			// (all ones for a null value), then the bytes.
			bool Counted (bool evenOnly)
			{
				quint32 len = 0;
				if (!Read (len))
					return false;
				if (len == 0xffffffff)
					return true;
				if (evenOnly && (len & 0x1))
					return Corrupt ("odd string length");
				return Skip (len);
			}

			bool ByteArray ()
			{
				return Counted (false);
			}

			bool String ()
			{
				return Counted (true);
			}

			template<typename T>
			bool ReadChecked (T& value)
			{
				const auto pos = Dev_.pos ();
				if (!Counted (std::is_same_v<T, QString>))
					return false;
				Dev_.seek (pos);
				In_ >> value;
				return StatusOk ();
			}

			// A list is walked item by item: every item takes at least one
			// byte, so a count that the data cannot hold runs out of bytes.
			template<typename F>
			bool Sequence (F item)
			{
				quint32 count = 0;
				if (!Read (count))
					return false;
				for (quint32 i = 0; i < count; ++i)
					if (!item ())
						return false;
				return true;
			}

			bool Nested (bool (Checker::*what) ())
			{
				if (Depth_ >= MaxDepth)
					return Corrupt ("nesting too deep");
				++Depth_;
				const bool ok = (this->*what) ();
				--Depth_;
				return ok;
			}

			bool Entity ()
			{
				qint16 version = 0;
				if (!Read (version))
					return false;

				switch (version)
				{
				case 1:
					if (!ByteArray ())
						return false;
					break;
				case 2:
					if (!Variant ())
						return false;
					break;
				default:
					// The reader reads nothing more and says so itself; inside
					// a value the rest could not be walked.
					return !Depth_ || Corrupt ("unknown version of a nested entity", version);
				}

				return String () &&
						String () &&
						Skip (4) &&
						VariantMap ();
			}

			bool VariantMap ()
			{
				return Sequence ([this] { return String () && Variant (); });
			}

			bool VariantList ()
			{
				return Sequence ([this] { return Variant (); });
			}

			bool Variant ()
			{
				if (In_.version () < QDataStream::Qt_4_0)
					return Corrupt ("unsupported stream version", In_.version ());

				quint32 typeId = 0;
				if (!Read (typeId))
					return false;

				// The same mapping of old type numbers as QVariant's reader.
				if (In_.version () < QDataStream::Qt_5_0)
				{
					if (typeId == 127)
						typeId = QMetaType::User;
					else if (typeId >= 128 && typeId != QMetaType::User)
						typeId -= 97;
					else if (typeId == 75)
						typeId = QMetaType::QSizePolicy;
					else if (typeId > 75 && typeId <= 86)
						typeId -= 1;
				}

				if (In_.version () >= QDataStream::Qt_4_2 && !Skip (1))
					return false;

				int type = static_cast<int> (typeId);
				if (typeId == QMetaType::User)
				{
					QByteArray name;
					if (!ReadChecked (name))
						return false;
					type = QMetaType::type (name.constData ());
					if (type == QMetaType::UnknownType)
						return Corrupt ("unknown user type");
				}
				else if (typeId == QMetaType::UnknownType)
					// An invalid variant: only old streams carry a string for it.
					return In_.version () >= QDataStream::Qt_5_0 || String ();
				else if (typeId > QMetaType::User || !QMetaType::isRegistered (type))
					// Qt writes other types by name; a bare number beyond its own
					// types makes QVariant pick mismatched code to make and free it.
					return Corrupt ("bad type number", typeId);

				return Value (type);
			}

			bool Load (int type)
			{
				const auto data = QMetaType::create (type);
				const bool loaded = QMetaType::load (In_, type, data);
				QMetaType::destroy (type, data);
				if (!StatusOk ())
					return false;
				return loaded || CorruptType ("cannot load a value of type", type);
			}

			bool Date ()
			{
				return Skip (In_.version () < QDataStream::Qt_5_0 ? 4 : 8);
			}

			bool DateTime ()
			{
				qint8 spec = 0;
				if (!Date () || !Skip (4) || !Read (spec))
					return false;

				// Qt takes any number as a Qt::TimeSpec and makes of the
				// unknown ones values that crash it when used or written.
				if (In_.version () >= QDataStream::Qt_5_2)
					switch (spec)
					{
					case Qt::LocalTime:
					case Qt::UTC:
						return true;
					case Qt::OffsetFromUTC:
						return Skip (4);
					case Qt::TimeZone:
						return TimeZone ();
					default:
						return Corrupt ("bad time spec", spec);
					}

				// Qt 5.0 wrote a Qt::TimeSpec; the others local (-1, 0, 1), UTC (2),
				// an offset (3) or a zone (4), with neither offset nor zone stored.
				const bool known = In_.version () == QDataStream::Qt_5_0 ?
						spec >= Qt::LocalTime && spec <= Qt::TimeZone :
						spec >= -1 && spec <= 4;
				return known || Corrupt ("bad time spec", spec);
			}

			// Qt opens the zone's file by its name and cannot write back a zone
			// it failed to make: only known zones and plain custom ones pass.
			bool TimeZone ()
			{
				QString id;
				if (!ReadChecked (id))
					return false;
				if (id != QLatin1String ("OffsetFromUtc"))
					return QTimeZone::isTimeZoneIdAvailable (id.toUtf8 ()) || Corrupt ("unknown time zone");

				QString ianaId;
				qint32 offset = 0;
				if (!ReadChecked (ianaId) ||
						!Read (offset) ||
						!String () ||
						!String () ||
						!Skip (4) ||
						!String ())
					return false;

				if (QTimeZone::isTimeZoneIdAvailable (ianaId.toUtf8 ()))
					return true;

				static const QRegularExpression plainId { "^[A-Za-z0-9+_-]+(/[A-Za-z0-9+_-]+)*$" };
				if (!plainId.match (ianaId).hasMatch () ||
						offset < -14 * 3600 || offset > 14 * 3600 ||
						!QTimeZone { ianaId.toUtf8 (), offset, {}, {} }.isValid ())
					return Corrupt ("unknown time zone");
				return true;
			}

			bool Image (int type)
			{
				if ((type == QMetaType::QPixmap || type == QMetaType::QBitmap) &&
						!qobject_cast<QGuiApplication*> (QCoreApplication::instance ()))
					return CorruptType ("pixmap without a gui application", type);

				const auto start = Dev_.pos ();
				qint32 nullMarker = 0;
				if (!Read (nullMarker))
					return false;
				if (!nullMarker)
					return true;
				if (!Png ())
					return false;

				// How much of the stream the image reader takes is its own
				// business: let it read the image here as it will later.
				Dev_.seek (start);
				return Load (QMetaType::QImage);
			}

			static quint32 BigEndian (const char *bytes)
			{
				const auto b = reinterpret_cast<const uchar*> (bytes);
				return (quint32 { b [0] } << 24) | (quint32 { b [1] } << 16) | (quint32 { b [2] } << 8) | b [3];
			}

			// Walks the chunks up to IEND and refuses an image whose declared
			// size its compressed data cannot fill.
			bool Png ()
			{
				char signature [8];
				if (!Need (8) || Dev_.read (signature, 8) != 8)
					return Fail (EntityStreamCheck::PastEnd);
				if (memcmp (signature, "\x89PNG\r\n\x1a\n", 8))
					return Corrupt ("not a png image");

				qint64 width = 0;
				qint64 height = 0;
				qint64 bitsPerPixel = 0;
				qint64 compressed = 0;
				while (true)
				{
					char header [8];
					if (!Need (8) || Dev_.read (header, 8) != 8)
						return Fail (EntityStreamCheck::PastEnd);
					const qint64 len = BigEndian (header);
					if (len > 0x7fffffff)
						return Corrupt ("bad png chunk");

					const QByteArray kind (header + 4, 4);
					if (kind == "IHDR")
					{
						char ihdr [13];
						if (len != 13)
							return Corrupt ("bad png header");
						if (!Need (13) || Dev_.read (ihdr, 13) != 13)
							return Fail (EntityStreamCheck::PastEnd);
						width = BigEndian (ihdr);
						height = BigEndian (ihdr + 4);
						const int depth = static_cast<uchar> (ihdr [8]);
						int channels = 0;
						switch (ihdr [9])
						{
						case 0:
						case 3:
							channels = 1;
							break;
						case 2:
							channels = 3;
							break;
						case 4:
							channels = 2;
							break;
						case 6:
							channels = 4;
							break;
						default:
							return Corrupt ("bad png header");
						}
						bitsPerPixel = depth * channels;
					}
					else if (!Skip (len))
						return false;

					if (kind == "IDAT")
						compressed += len;

					if (!Skip (4))
						return false;
					if (kind == "IEND")
						break;
				}

				if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff || !bitsPerPixel)
					return Corrupt ("bad png header");
				const qint64 rowBytes = (width * bitsPerPixel + 7) / 8;
				if (rowBytes > (compressed + 1) * MaxDeflateRatio ||
						height > (compressed + 1) * MaxDeflateRatio / rowBytes)
					return Corrupt ("png size beyond its data");
				return true;
			}

			bool Gui (int type)
			{
				return qobject_cast<QGuiApplication*> (QCoreApplication::instance ()) ||
						CorruptType ("a gui value without a gui application", type);
			}

			bool Color ()
			{
				return Skip (11);
			}

			// A count of fixed-size items, checked against the bytes before Qt reserves it.
			bool FixedItems (qint64 itemSize)
			{
				quint32 count = 0;
				return Read (count) && Skip (qint64 { count } * itemSize);
			}

			bool Transform ()
			{
				return Skip (9 * DoubleSize ());
			}

			bool Font ()
			{
				const auto v = In_.version ();
				if (!String () || (v >= QDataStream::Qt_5_4 && !String ()))
					return false;
				qint64 fixed = DoubleSize () + 4 + 1 + (v >= QDataStream::Qt_5_4 ? 2 : 1) + 3;
				if (v >= QDataStream::Qt_4_3)
					fixed += 2;
				if (v >= QDataStream::Qt_4_4)
					fixed += 1;
				if (v >= QDataStream::Qt_4_5)
					fixed += 8;
				if (v >= QDataStream::Qt_5_4)
					fixed += 1;
				if (v >= QDataStream::Qt_5_6)
					fixed += 1;
				if (!Skip (fixed))
					return false;
				return v < QDataStream::Qt_5_13 || Sequence ([this] { return String (); });
			}

			bool Brush ()
			{
				quint8 style = 0;
				if (!Read (style) || !Color ())
					return false;

				// Painting indexes tables by the style: only Qt's own styles pass.
				if (style > Qt::TexturePattern ||
						(style > Qt::ConicalGradientPattern && style < Qt::TexturePattern))
					return Corrupt ("bad brush style", style);

				const auto v = In_.version ();
				if (style == Qt::TexturePattern)
				{
					if (!(v >= QDataStream::Qt_5_5 ? Image (QMetaType::QImage) : Image (QMetaType::QPixmap)))
						return false;
				}
				else if (style >= Qt::LinearGradientPattern)
				{
					qint32 gradientType = 0;
					qint32 spread = 0;
					qint32 coordinates = 0;
					qint32 interpolation = 0;
					if (!Read (gradientType))
						return false;
					if (v >= QDataStream::Qt_4_3 && (!Read (spread) || !Read (coordinates)))
						return false;
					if (v >= QDataStream::Qt_4_5 && !Read (interpolation))
						return false;
					if (spread < QGradient::PadSpread || spread > QGradient::RepeatSpread ||
							coordinates < QGradient::LogicalMode || coordinates > QGradient::ObjectMode ||
							interpolation < QGradient::ColorInterpolation || interpolation > QGradient::ComponentInterpolation)
						return Corrupt ("bad gradient mode");
					if (!FixedItems (DoubleSize () + 11))
						return false;
					const int points = gradientType == QGradient::LinearGradient ? 4 :
							gradientType == QGradient::RadialGradient ? 5 : 3;
					if (!Skip (points * DoubleSize ()))
						return false;
				}
				return v < QDataStream::Qt_4_3 || Transform ();
			}

			bool Pen ()
			{
				const auto v = In_.version ();
				quint16 style = 0;
				if (v < QDataStream::Qt_4_3)
				{
					quint8 style8 = 0;
					if (!Read (style8))
						return false;
					style = style8;
				}
				else if (!Read (style) || !Skip (1))
					return false;

				const auto line = style & Qt::MPenStyle;
				const auto cap = style & Qt::MPenCapStyle;
				const auto join = style & Qt::MPenJoinStyle;
				if (line > Qt::CustomDashLine ||
						(cap != Qt::FlatCap && cap != Qt::SquareCap && cap != Qt::RoundCap) ||
						(join != Qt::MiterJoin && join != Qt::BevelJoin && join != Qt::RoundJoin && join != Qt::SvgMiterJoin))
					return Corrupt ("bad pen style", style);

				if (!Skip (DoubleSize ()) || !Brush () || !Skip (DoubleSize ()) || !FixedItems (DoubleSize ()))
					return false;
				if (v >= QDataStream::Qt_4_3 && !Skip (DoubleSize ()))
					return false;
				return v < QDataStream::Qt_5_0 || Skip (1);
			}

			bool Palette ()
			{
				const auto v = In_.version ();
				const int roles = v <= QDataStream::Qt_4_3 ? QPalette::AlternateBase + 1 :
						v <= QDataStream::Qt_5_11 ? QPalette::ToolTipText + 1 :
						QPalette::NColorRoles;
				for (int i = 0; i < QPalette::NColorGroups * roles; ++i)
					if (!Brush ())
						return false;
				return true;
			}

			bool Cursor ()
			{
				qint16 shape = 0;
				if (!Read (shape))
					return false;
				if (shape != Qt::BitmapCursor)
					return true;

				bool isPixmap = false;
				if (!Read (isPixmap))
					return false;
				if (isPixmap)
					return Image (QMetaType::QPixmap) && Skip (8);
				return Image (QMetaType::QBitmap) && Image (QMetaType::QBitmap) && Skip (8);
			}

			// An icon entry without a pixmap would have Qt load the file it names.
			bool IconEntries ()
			{
				quint32 count = 0;
				if (!Read (count))
					return false;
				for (quint32 i = 0; i < count; ++i)
				{
					qint32 nullMarker = 0;
					if (!Peek (nullMarker) || !Image (QMetaType::QPixmap))
						return false;
					QString file;
					if (!ReadChecked (file) || !Skip (16))
						return false;
					if (!nullMarker && !file.isEmpty ())
						return Corrupt ("icon entry naming a file to load");
				}
				return true;
			}

			bool Icon ()
			{
				const auto v = In_.version ();
				if (v < QDataStream::Qt_4_2)
					return Image (QMetaType::QPixmap);
				if (v == QDataStream::Qt_4_2)
					return IconEntries ();

				QString key;
				if (!ReadChecked (key))
					return false;
				// A null icon has no engine.
				if (key.isEmpty ())
					return true;
				if (key == QLatin1String ("QPixmapIconEngine"))
					return IconEntries ();
				if (key == QLatin1String ("QIconLoaderEngine"))
				{
					// A theme icon's name, looked up in the theme's folders.
					QString name;
					if (!ReadChecked (name))
						return false;
					return !name.contains ('/') || Corrupt ("theme icon name with a path");
				}
				// Engines of plug-ins read their own data and load files.
				Refusal (VELNOR_FUNC_INFO)
						<< "refusing the icon engine"
						<< key;
				return Fail (EntityStreamCheck::Corrupt);
			}

			// Qt writes a region as a byte array holding its rectangles.
			bool Region ()
			{
				quint32 len = 0;
				if (!Read (len))
					return false;
				if (len == 0 || len == 0xffffffff)
					return true;
				if (!Need (len))
					return false;

				qint32 command = 0;
				quint32 count = 0;
				if (len < 8 || !Read (command) || !Read (count))
					return Corrupt ("region other than a list of rectangles");
				if (command != 10 || qint64 { len } != 8 + qint64 { count } * 16)
					return Corrupt ("region other than a list of rectangles");
				return Skip (len - 8);
			}

			bool TextFormat ()
			{
				return Skip (4) && Sequence ([this] { return Skip (4) && Nested (&Checker::Variant); });
			}

			// The address of Qt's own function for a curve type, as this process writes it.
			static quint64 OwnEasingFunction (quint8 type)
			{
				QByteArray bytes;
				{
					QDataStream out { &bytes, QIODevice::WriteOnly };
					out << QEasingCurve { static_cast<QEasingCurve::Type> (type) };
				}
				QDataStream in { bytes };
				quint8 writtenType = 0;
				quint64 function = 0;
				in >> writtenType >> function;
				return function;
			}

			bool EasingCurve ()
			{
				quint8 type = 0;
				quint64 function = 0;
				bool hasConfig = false;
				if (!Read (type) || !Read (function) || !Read (hasConfig))
					return false;
				// Qt writes the curve's function as an address and calls whatever
				// address it reads: only this process's own function for the type passes.
				if (type >= QEasingCurve::Custom || (function && function != OwnEasingFunction (type)))
					return Corrupt ("easing curve with a function address from elsewhere");
				if (!hasConfig)
					return true;
				if (!Skip (3 * DoubleSize ()))
					return false;

				// A Bezier curve with points needs them; Qt keeps at most nine cubic segments.
				const bool bezier = type == QEasingCurve::BezierSpline;
				if (In_.version () <= QDataStream::Qt_5_12)
					return !bezier || Corrupt ("bezier easing curve without points");

				quint32 points = 0;
				if (!Peek (points) || !FixedItems (2 * DoubleSize ()))
					return false;
				if ((bezier || type == QEasingCurve::TCBSpline) &&
						(points % 3 || points > 27 || (bezier && !points)))
					return Corrupt ("bad spline easing curve", points);
				return FixedItems (5 * DoubleSize ());
			}

			bool JsonValue ()
			{
				quint8 type = 0;
				if (!Read (type))
					return false;
				switch (type)
				{
				case QJsonValue::Null:
				case QJsonValue::Undefined:
					return true;
				case QJsonValue::Bool:
					return Skip (1);
				case QJsonValue::Double:
					return Skip (DoubleSize ());
				case QJsonValue::String:
					return String ();
				case QJsonValue::Array:
				case QJsonValue::Object:
					return ByteArray ();
				default:
					return Corrupt ("bad json value type", type);
				}
			}

			// Qt reserves the element count a CBOR array or map announces (up to a
			// million at every level): counts and lengths are checked against the bytes.
			static bool CborItem (const uchar *&pos, const uchar *end, int depth)
			{
				if (depth > MaxDepth || pos >= end)
					return false;

				const auto initial = *pos++;
				const int major = initial >> 5;
				const int info = initial & 0x1f;

				quint64 value = info;
				if (info >= 24 && info <= 27)
				{
					const int size = 1 << (info - 24);
					if (end - pos < size)
						return false;
					value = 0;
					for (int i = 0; i < size; ++i)
						value = (value << 8) | *pos++;
				}
				else if (info >= 28 && info <= 30)
					return false;

				const bool indefinite = info == 31;
				const auto remaining = static_cast<quint64> (end - pos);
				switch (major)
				{
				case 0:
				case 1:
					return !indefinite;
				case 2:
				case 3:
					if (!indefinite)
					{
						if (value > remaining)
							return false;
						pos += value;
						return true;
					}
					// Chunks of the same major type up to the break byte.
					while (pos < end && *pos != 0xff)
					{
						if ((*pos >> 5) != major || (*pos & 0x1f) == 31 || !CborItem (pos, end, depth + 1))
							return false;
					}
					return pos++ < end;
				case 4:
				case 5:
				{
					const int perEntry = major == 5 ? 2 : 1;
					if (indefinite)
					{
						while (pos < end && *pos != 0xff)
							for (int i = 0; i < perEntry; ++i)
								if (!CborItem (pos, end, depth + 1))
									return false;
						return pos++ < end;
					}
					if (value > remaining / perEntry)
						return false;
					for (quint64 i = 0; i < value * perEntry; ++i)
						if (!CborItem (pos, end, depth + 1))
							return false;
					return true;
				}
				case 6:
					return !indefinite && CborItem (pos, end, depth + 1);
				default:
					return !indefinite;
				}
			}

			bool Cbor ()
			{
				QByteArray data;
				if (!ReadChecked (data))
					return false;
				auto pos = reinterpret_cast<const uchar*> (data.constData ());
				return CborItem (pos, pos + data.size (), Depth_) || Corrupt ("bad cbor data");
			}

			bool Points (int coordSize)
			{
				quint32 count = 0;
				return Read (count) && Skip (qint64 { count } * 2 * coordSize);
			}

			// A template's name and its arguments, as Qt names a type: "QList<QPair<QString,QString> >".
			static bool SplitTemplate (const QByteArray& name, QByteArray& templ, QList<QByteArray>& args)
			{
				const auto open = name.indexOf ('<');
				if (open <= 0 || !name.endsWith ('>'))
					return false;

				templ = name.left (open).trimmed ();
				args.clear ();
				int depth = 0;
				int start = open + 1;
				for (int i = start; i < name.size () - 1; ++i)
				{
					const char ch = name.at (i);
					if (ch == '<')
						++depth;
					else if (ch == '>')
						--depth;
					else if (ch == ',' && !depth)
					{
						args << name.mid (start, i - start).trimmed ();
						start = i + 1;
					}
				}
				args << name.mid (start, name.size () - 1 - start).trimmed ();
				return true;
			}

			// Qt's container templates whose readers are its generic ones: a 32-bit count,
			// then the items (key and value for a map); a pair is its two parts.
			static int TemplateArity (const QByteArray& templ)
			{
				static const QList<QByteArray> sequences { "QList", "QVector", "QQueue", "QStack", "QSet", "QLinkedList" };
				static const QList<QByteArray> twoArgs { "QMap", "QHash", "QMultiMap", "QMultiHash", "QPair" };
				if (sequences.contains (templ))
					return 1;
				if (twoArgs.contains (templ))
					return 2;
				return 0;
			}

			// Whether a type of this name is one of Qt's container templates of types the walk
			// knows (Qt's own, entities, such templates again). Qt's generic readers of
			// them reserve the count they read (a list of key sequences, of pairs of
			// strings), so they are walked by their name.
			static bool KnowsByName (const QByteArray& name, int depth = 0)
			{
				if (depth > MaxDepth)
					return false;

				QByteArray templ;
				QList<QByteArray> args;
				if (SplitTemplate (name, templ, args))
					return TemplateArity (templ) == args.size () &&
							std::all_of (args.begin (), args.end (),
									[depth] (const QByteArray& arg) { return KnowsByName (arg, depth + 1); });

				const auto type = QMetaType::type (name.constData ());
				if (type == QMetaType::UnknownType)
					return false;
				if (type < QMetaType::User || type == qMetaTypeId<Velnor::Entity> ())
					return true;
				// A name of the type's own, such as a typedef's.
				const QByteArray canonical { QMetaType::typeName (type) };
				return canonical != name && SplitTemplate (canonical, templ, args) && KnowsByName (canonical, depth + 1);
			}

			bool Named (const QByteArray& name)
			{
				QByteArray templ;
				QList<QByteArray> args;
				if (!SplitTemplate (name, templ, args))
					return Value (QMetaType::type (name.constData ()));

				if (Depth_ >= MaxDepth)
					return Corrupt ("nesting too deep");
				++Depth_;
				// An item that takes no bytes would let a count run for ever.
				const auto item = [&]
				{
					const auto start = Dev_.pos ();
					const bool ok = args.size () == 1 ?
							Named (args.at (0)) :
							Named (args.at (0)) && Named (args.at (1));
					return ok && (Dev_.pos () > start || Corrupt ("container of empty items"));
				};
				const bool ok = templ == "QPair" ?
						Named (args.at (0)) && Named (args.at (1)) :
						Sequence (item);
				--Depth_;
				return ok;
			}

			bool Value (int type)
			{
				if (type == qMetaTypeId<Velnor::Entity> ())
					return Nested (&Checker::Entity);

				switch (type)
				{
				case QMetaType::QString:
				case QMetaType::QLocale:
					return String ();
				case QMetaType::QByteArray:
				case QMetaType::QUrl:
				case QMetaType::QJsonDocument:
				case QMetaType::QJsonObject:
				case QMetaType::QJsonArray:
					return ByteArray ();
				case QMetaType::QStringList:
					return Sequence ([this] { return String (); });
				case QMetaType::QByteArrayList:
					return Sequence ([this] { return ByteArray (); });
				case QMetaType::QVariantList:
					return Nested (&Checker::VariantList);
				case QMetaType::QVariantMap:
				case QMetaType::QVariantHash:
					return Nested (&Checker::VariantMap);
				case QMetaType::QBitArray:
				{
					quint32 bits = 0;
					return Read (bits) && Skip ((qint64 { bits } + 7) / 8);
				}
				case QMetaType::QDate:
					return Date ();
				case QMetaType::QDateTime:
					return DateTime ();
				case QMetaType::QRegExp:
					return String () && Skip (3);
				case QMetaType::QRegularExpression:
					return String () && Skip (4);
				case QMetaType::QPolygon:
					return Points (4);
				case QMetaType::QPolygonF:
					return Points (DoubleSize ());
				case QMetaType::QImage:
				case QMetaType::QPixmap:
				case QMetaType::QBitmap:
					return Image (type);
				case QMetaType::QFont:
					return Gui (type) && Font ();
				case QMetaType::QBrush:
					return Gui (type) && Brush ();
				case QMetaType::QPen:
					return Gui (type) && Pen ();
				case QMetaType::QPalette:
					return Gui (type) && Palette ();
				case QMetaType::QCursor:
					return Gui (type) && Cursor ();
				case QMetaType::QIcon:
					return Gui (type) && Icon ();
				case QMetaType::QRegion:
					return Region ();
				case QMetaType::QTextFormat:
					return TextFormat ();
				case QMetaType::QEasingCurve:
					return EasingCurve ();
				case QMetaType::QJsonValue:
					return JsonValue ();
				case QMetaType::QCborValue:
				case QMetaType::QCborArray:
				case QMetaType::QCborMap:
					return Cbor ();

				// Fixed-size values: Qt's own readers take what they need.
				case QMetaType::Bool:
				case QMetaType::Int:
				case QMetaType::UInt:
				case QMetaType::LongLong:
				case QMetaType::ULongLong:
				case QMetaType::Double:
				case QMetaType::Float:
				case QMetaType::Long:
				case QMetaType::ULong:
				case QMetaType::Short:
				case QMetaType::UShort:
				case QMetaType::Char:
				case QMetaType::SChar:
				case QMetaType::UChar:
				case QMetaType::QChar:
				case QMetaType::QTime:
				case QMetaType::QRect:
				case QMetaType::QRectF:
				case QMetaType::QSize:
				case QMetaType::QSizeF:
				case QMetaType::QLine:
				case QMetaType::QLineF:
				case QMetaType::QPoint:
				case QMetaType::QPointF:
				case QMetaType::QUuid:
				case QMetaType::QColor:
				case QMetaType::QKeySequence:
				case QMetaType::QTextLength:
				case QMetaType::QMatrix:
				case QMetaType::QTransform:
				case QMetaType::QMatrix4x4:
				case QMetaType::QVector2D:
				case QMetaType::QVector3D:
				case QMetaType::QVector4D:
				case QMetaType::QQuaternion:
				case QMetaType::QSizePolicy:
				case QMetaType::QCborSimpleType:
				case QMetaType::Nullptr:
					return Load (type);
				default:
					break;
				}

				if (type >= QMetaType::User && KnowsByName (QMetaType::typeName (type)))
					return Named (QMetaType::typeName (type));

				// Other types registered by the system's own components check
				// their data themselves; one without stream operators fails to load.
				// A variant that is such a value alone is left to the reader, which would
				// otherwise read it twice (and warn twice of damage it finds).
				if (type >= QMetaType::User)
					return (OneVariant_ && !Depth_) || Load (type);

				// Refused, since no reader of theirs can be made safe: pointers
				// (QObject*, void*: an address from outside), model indexes (no
				// stream form), and the types whose readers the walk above does
				// not know.
				return CorruptType ("cannot check a value of type", type);
			}
		};
	}

	namespace
	{
		using Walk_f = EntityStreamCheck (Checker::*) ();

		EntityStreamCheck CheckOn (QIODevice *dev, const QDataStream& like, Walk_f walk, QString *reason)
		{
			QDataStream look { dev };
			look.setVersion (like.version ());
			look.setByteOrder (like.byteOrder ());
			look.setFloatingPointPrecision (like.floatingPointPrecision ());
			Checker checker { look, reason };
			return (checker.*walk) ();
		}

		// A sequential device cannot seek back: the check walks a copy of the
		// bytes ahead, as many as the entity turns out to need (the window
		// doubles while the entity runs past it), so reading many entities
		// stays linear.
		EntityStreamCheck CheckSequential (QIODevice *dev, const QDataStream& in, Walk_f walk, QString *reason)
		{
			constexpr qint64 FirstWindow = 4096;

			const auto available = dev->bytesAvailable ();
			for (auto window = std::min (FirstWindow, available); ; window = std::min (window * 2, available))
			{
				auto ahead = dev->peek (window);
				QBuffer buffer { &ahead };
				buffer.open (QIODevice::ReadOnly);
				const auto result = CheckOn (&buffer, in, walk, reason);
				if (result != EntityStreamCheck::PastEnd || window >= available)
					return result;
			}
		}

		EntityStreamCheck Check (QDataStream& in, Walk_f walk, QString *reason)
		{
			const auto dev = in.device ();
			if (!dev)
				return EntityStreamCheck::Ok;

			if (dev->isSequential ())
				return CheckSequential (dev, in, walk, reason);

			const auto pos = dev->pos ();
			const auto result = CheckOn (dev, in, walk, reason);
			dev->seek (pos);
			return result;
		}
	}

	EntityStreamCheck CheckEntityStream (QDataStream& in)
	{
		return Check (in, &Checker::Run, nullptr);
	}

	EntityStreamCheck CheckVariantStream (QDataStream& in, QString *reason)
	{
		return Check (in, &Checker::RunVariant, reason);
	}
}
