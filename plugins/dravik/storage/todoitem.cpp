/*
 * Holds one task's fields and converts them to two other forms: a versioned binary record for
 * storage, and a map of names to values for diffs. The record carries no field names, so Serialize
 * and Read must keep to the same fields in the same order. Read uses its own readers for lists,
 * dates and zones, which report bad input through the stream status that is checked at the end.
 * DiffWith and ApplyDiff rely on the keys of ToMap, where tags appear as names, so both need the
 * tags manager.
 */
#include "todoitem.h"
#include <util/util/signature.h>
#include <QDataStream>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>
#include <QtDebug>
#include <interfaces/core/itagsmanager.h>
#include "clock.h"
#include "core.h"

namespace Velnor::Dravik
{
	namespace
	{
		// The first byte of a record. Read refuses other values, so a change to the fields or
		// their order needs a new number and a way to read the records already stored.
		constexpr qint8 RecordVersion = 1;
		// Pins how Qt encodes strings and dates, so that a newer Qt with another default still
		// reads old records. Writing and reading must both set it.
		constexpr auto StreamVersion = QDataStream::Qt_5_5;

		ITagsManager* GetTagsManager ()
		{
			return Core::Instance ().GetProxy ()->GetTagsManager ();
		}

		// A failure already noted, such as a read past the end, is kept, so the error text gives
		// the first cause.
		void MarkCorrupt (QDataStream& in)
		{
			if (in.status () == QDataStream::Ok)
				in.setStatus (QDataStream::ReadCorruptData);
		}

		/* Qt's own list reader reserves whatever count the stream announces;
		 * every string takes at least its four length bytes.
		 */
		void ReadStringList (QDataStream& in, QStringList& list)
		{
			list.clear ();
			quint32 count = 0;
			in >> count;
			if (in.status () != QDataStream::Ok)
				return;
			// With 40 bytes left at most 10 strings can follow, so a count of 11 is refused before
			// the loop starts.
			if (count > in.device ()->bytesAvailable () / 4)
			{
				MarkCorrupt (in);
				return;
			}

			for (quint32 i = 0; i < count && in.status () == QDataStream::Ok; ++i)
			{
				QString str;
				in >> str;
				list << str;
			}
		}

		/* Qt would open a file named by a zone id from the stream and take any
		 * number as a Qt::TimeSpec: only known zones and kinds of time pass.
		 */
		QTimeZone ReadTimeZone (QDataStream& in)
		{
			// Qt writes a zone either as its id alone or as this marker followed by the six fields
			// of a custom zone.
			QString id;
			in >> id;
			if (in.status () != QDataStream::Ok)
				return {};
			if (id != QLatin1String ("OffsetFromUtc"))
			{
				if (QTimeZone::isTimeZoneIdAvailable (id.toUtf8 ()))
					return QTimeZone { id.toUtf8 () };
				MarkCorrupt (in);
				return {};
			}

			QString ianaId;
			qint32 offset = 0;
			QString name;
			QString abbreviation;
			qint32 country = 0;
			QString comment;
			in >> ianaId >> offset >> name >> abbreviation >> country >> comment;
			if (in.status () != QDataStream::Ok)
				return {};
			// A known id wins over the streamed fields: QTimeZone gives an invalid zone when a
			// custom one is built with an id that is already taken.
			if (QTimeZone::isTimeZoneIdAvailable (ianaId.toUtf8 ()))
				return QTimeZone { ianaId.toUtf8 () };

			static const QRegularExpression plainId { "^[A-Za-z0-9+_-]+(/[A-Za-z0-9+_-]+)*$" };
			// The limit is 14 hours either way, so an offset of 50400 passes and 50401 does not.
			// The country is checked here because the cast below would take any number.
			if (!plainId.match (ianaId).hasMatch () ||
					offset < -14 * 3600 || offset > 14 * 3600 ||
					country < 0 || country > QLocale::LastCountry)
			{
				MarkCorrupt (in);
				return {};
			}
			const QTimeZone zone { ianaId.toUtf8 (), offset, name, abbreviation,
					static_cast<QLocale::Country> (country), comment };
			if (!zone.isValid ())
				MarkCorrupt (in);
			return zone;
		}

		// Follows Qt's own encoding of a date-time: date, time, one byte for the kind of time,
		// then an offset or a zone for the kinds that need one. Consuming a different number of
		// bytes than were written would shift every field after it.
		void ReadDateTime (QDataStream& in, QDateTime& dt)
		{
			dt = {};
			QDate date;
			QTime time;
			qint8 spec = 0;
			in >> date >> time >> spec;
			if (in.status () != QDataStream::Ok)
				return;

			switch (spec)
			{
			case Qt::LocalTime:
			case Qt::UTC:
				dt = QDateTime { date, time, static_cast<Qt::TimeSpec> (spec) };
				break;
			case Qt::OffsetFromUTC:
			{
				qint32 offset = 0;
				in >> offset;
				dt = QDateTime { date, time, Qt::OffsetFromUTC, offset };
				break;
			}
			case Qt::TimeZone:
			{
				const auto zone = ReadTimeZone (in);
				if (in.status () == QDataStream::Ok)
					dt = QDateTime { date, time, zone };
				break;
			}
			default:
				MarkCorrupt (in);
				break;
			}
		}

		// A number counts as seconds since 1970 UTC and is returned in local time: 86400 is
		// midnight UTC on 2 January 1970. A value that does not convert gives a null date, which
		// clears the field in ApplyDiff.
		QDateTime DateFromDiff (const QVariant& value)
		{
			if (value.type () == QVariant::DateTime)
				return value.toDateTime ();

			bool ok = false;
			const auto secs = value.toULongLong (&ok);
			return ok ?
					QDateTime::fromSecsSinceEpoch (static_cast<qint64> (secs), Qt::UTC).toLocalTime () :
					QDateTime {};
		}
	}

	TodoItem::TodoItem ()
	: TodoItem { QUuid::createUuid ().toString () }
	{
	}

	TodoItem::TodoItem (const QString& id)
	: ID_ { id }
	, Created_ { Now () }
	{
	}

	TodoItem_ptr TodoItem::Clone () const
	{
		auto clone = std::make_shared<TodoItem> (ID_);
		clone->Title_ = Title_;
		clone->Comment_ = Comment_;
		clone->TagIDs_ = TagIDs_;
		clone->Created_ = Created_;
		clone->Due_ = Due_;
		clone->Percentage_ = Percentage_;
		clone->Deps_ = Deps_;
		return clone;
	}

	// Takes over everything except the id, including the creation time and the deps, so this
	// remains a separate item.
	void TodoItem::CopyFrom (const TodoItem_ptr& other)
	{
		Title_ = other->Title_;
		Comment_ = other->Comment_;
		TagIDs_ = other->TagIDs_;
		Created_ = other->Created_;
		Due_ = other->Due_;
		Percentage_ = other->Percentage_;
		Deps_ = other->Deps_;
	}

	QString TodoItem::GetID () const
	{
		return ID_;
	}

	QString TodoItem::GetTitle () const
	{
		return Title_;
	}

	void TodoItem::SetTitle (const QString& title)
	{
		Title_ = title;
	}

	QString TodoItem::GetComment () const
	{
		return Comment_;
	}

	void TodoItem::SetComment (const QString& comment)
	{
		Comment_ = comment;
	}

	QStringList TodoItem::GetTagIDs () const
	{
		return TagIDs_;
	}

	void TodoItem::SetTagIDs (const QStringList& ids)
	{
		TagIDs_ = ids;
	}

	QDateTime TodoItem::GetCreated () const
	{
		return Created_;
	}

	void TodoItem::SetCreated (const QDateTime& created)
	{
		Created_ = created;
	}

	QDateTime TodoItem::GetDue () const
	{
		return Due_;
	}

	void TodoItem::SetDue (const QDateTime& due)
	{
		Due_ = due;
	}

	int TodoItem::GetPercentage () const
	{
		return Percentage_;
	}

	void TodoItem::SetPercentage (int percentage)
	{
		Percentage_ = percentage;
	}

	QStringList TodoItem::GetDeps () const
	{
		return Deps_;
	}

	void TodoItem::SetDeps (const QStringList& deps)
	{
		Deps_ = deps;
	}

	void TodoItem::AddDep (const QString& id)
	{
		Deps_ << id;
	}

	QByteArray TodoItem::Serialize () const
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		out.setVersion (StreamVersion);
		out << RecordVersion
				<< ID_
				<< Title_
				<< Comment_
				<< TagIDs_
				<< Created_
				<< Due_
				<< static_cast<qint32> (Percentage_)
				<< Deps_;
		return result;
	}

	TodoItem_ptr TodoItem::Deserialize (const QByteArray& data, QString *error)
	{
		QString reason;
		auto item = Read (data, reason);
		if (!item)
		{
			if (error)
				*error = reason;
			else
				qWarning () << VELNOR_FUNC_INFO
						<< reason.toUtf8 ().constData ();
		}
		return item;
	}

	TodoItem_ptr TodoItem::Read (const QByteArray& data, QString& error)
	{
		QDataStream in { data };
		in.setVersion (StreamVersion);

		qint8 version = 0;
		in >> version;
		// Empty data leaves the version at 0 and so ends here too.
		if (version != RecordVersion)
		{
			error = "unknown version " + QString::number (version);
			return {};
		}

		// The random id made by this constructor is replaced by the stored one just below.
		auto item = std::make_shared<TodoItem> ();
		qint32 percentage = 0;
		in >> item->ID_
				>> item->Title_
				>> item->Comment_;
		ReadStringList (in, item->TagIDs_);
		ReadDateTime (in, item->Created_);
		ReadDateTime (in, item->Due_);
		in >> percentage;
		ReadStringList (in, item->Deps_);
		item->Percentage_ = percentage;

		// The status stays set after the first failure, so one check covers every field, and a
		// half-filled item is dropped.
		if (in.status () != QDataStream::Ok)
		{
			error = "short or corrupt record, status " + QString::number (in.status ());
			return {};
		}
		return item;
	}

	QVariantMap TodoItem::ToMap () const
	{
		const auto tm = GetTagsManager ();
		QStringList tags;
		for (const auto& id : TagIDs_)
			tags << tm->GetTag (id);

		return
		{
			{ "Title", Title_ },
			{ "Comment", Comment_ },
			{ "Tags", tags },
			{ "Deps", Deps_ },
			{ "Created", Created_ },
			{ "Due", Due_ },
			{ "Percentage", Percentage_ }
		};
	}

	// The values kept are this item's, so call it on the changed item with the old one as
	// argument: a title changed from A to B gives just Title with B.
	QVariantMap TodoItem::DiffWith (const TodoItem_ptr& other) const
	{
		auto result = ToMap ();
		const auto& otherMap = other->ToMap ();
		for (auto i = otherMap.begin (); i != otherMap.end (); ++i)
			if (result.value (i.key ()) == i.value ())
				result.remove (i.key ());
		return result;
	}

	void TodoItem::ApplyDiff (const QVariantMap& diff)
	{
		if (diff.contains ("Title"))
			Title_ = diff ["Title"].toString ();
		if (diff.contains ("Comment"))
			Comment_ = diff ["Comment"].toString ();
		if (diff.contains ("Tags"))
		{
			// The names are all resolved before TagIDs_ is assigned, so a throw from the manager
			// leaves the old tag ids in place.
			const auto tm = GetTagsManager ();
			QStringList ids;
			for (const auto& name : diff ["Tags"].toStringList ())
				ids << tm->GetID (name);
			TagIDs_ = ids;
		}
		if (diff.contains ("Deps"))
			Deps_ = diff ["Deps"].toStringList ();
		if (diff.contains ("Created"))
			Created_ = DateFromDiff (diff ["Created"]);
		if (diff.contains ("Due"))
			Due_ = DateFromDiff (diff ["Due"]);
		if (diff.contains ("Percentage"))
			Percentage_ = diff ["Percentage"].toInt ();
	}
}
