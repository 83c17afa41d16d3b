#include "icalparser.h"
#include <stdexcept>
#include <QSet>
#include <QtDebug>
#include <interfaces/core/itagsmanager.h>
#include <util/util/signature.h>
#include "icalgrammar.h"

namespace Velnor::Dravik
{
	namespace
	{
		const auto DateFormat = QStringLiteral ("yyyyMMddTHHmmss");

		class Fields
		{
			const std::vector<ICal::Field>& Fields_;
		public:
			explicit Fields (const std::vector<ICal::Field>& fields)
			: Fields_ { fields }
			{
			}

			// The first field of exactly that name.
			QByteArray Raw (const char *name) const
			{
				for (const auto& field : Fields_)
					if (field.Name_ == name)
						return QByteArray::fromStdString (field.Value_);
				return {};
			}

			QString Value (const char *name) const
			{
				return QString::fromUtf8 (Raw (name));
			}

			QByteArray FirstNonEmpty (const char *name, const char *fallback) const
			{
				const auto& value = Raw (name);
				return value.isEmpty () ? Raw (fallback) : value;
			}
		};

		QString Unescape (const QByteArray& text)
		{
			QByteArray result;
			result.reserve (text.size ());
			for (int i = 0; i < text.size (); ++i)
			{
				const char ch = text.at (i);
				if (ch != '\\' || i + 1 == text.size ())
				{
					result += ch;
					continue;
				}

				switch (const char next = text.at (i + 1))
				{
				case '\\':
				case ';':
				case ',':
					result += next;
					++i;
					break;
				case 'n':
				case 'N':
					result += '\n';
					++i;
					break;
				default:
					result += ch;
					break;
				}
			}
			return QString::fromUtf8 (result);
		}

		// Splits at the commas that are not escaped, dropping empty entries.
		QList<QByteArray> SplitCategories (const QByteArray& value)
		{
			QList<QByteArray> result;
			QByteArray current;
			for (int i = 0; i < value.size (); ++i)
			{
				const char ch = value.at (i);
				if (ch == '\\' && i + 1 < value.size ())
				{
					current += ch;
					current += value.at (++i);
				}
				else if (ch == ',')
				{
					if (!current.isEmpty ())
						result << current;
					current.clear ();
				}
				else
					current += ch;
			}
			if (!current.isEmpty ())
				result << current;
			return result;
		}

		QDateTime ReadDate (const QString& value)
		{
			const auto& dt = QDateTime::fromString (value.left (DateFormat.size ()), DateFormat);
			return dt.isValid () ? dt : QDateTime {};
		}
	}

	ICalParser::ICalParser (ITagsManager& tags)
	: Tags_ { tags }
	{
	}

	QList<TodoItem_ptr> ICalParser::Parse (const QByteArray& data) const
	{
		const auto& calendar = ICal::ParseCalendar (ICal::Unfold (data));

		QList<TodoItem_ptr> result;
		QSet<QString> seenIds;
		for (const auto& block : calendar.Items_)
		{
			if (block.Name_ != "VTODO")
				continue;

			const Fields fields { block.Fields_ };
			const auto& id = fields.Value ("UID");
			if (id.isEmpty ())
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "no UID";
				continue;
			}
			// The storage finds tasks by id: a second one would shadow the first.
			if (seenIds.contains (id))
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "skipping a repeated UID"
						<< id;
				continue;
			}
			seenIds << id;

			const auto item = std::make_shared<TodoItem> (id);
			item->SetCreated (ReadDate (fields.Value ("DTSTAMP")));
			item->SetDue (ReadDate (fields.Value ("DUE")));
			item->SetTitle (Unescape (fields.FirstNonEmpty ("SUMMARY", "DESCRIPTION")));
			item->SetComment (Unescape (fields.FirstNonEmpty ("COMMENT", "DESCRIPTION")));
			item->SetPercentage (fields.Raw ("PERCENT-COMPLETE").toInt ());

			QStringList tagIds;
			try
			{
				for (const auto& name : SplitCategories (fields.Raw ("CATEGORIES")))
					tagIds << Tags_.GetID (Unescape (name));
			}
			catch (const std::runtime_error& e)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "skipping"
						<< id
						<< "whose tags cannot be mapped:"
						<< e.what ();
				continue;
			}
			item->SetTagIDs (tagIds);

			result << item;
		}
		return result;
	}
}
