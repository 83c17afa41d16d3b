/*
 * Turns iCalendar bytes into tasks. Parse () lets the grammar split the data into blocks, then
 * makes a task of each VTODO block that has a new id and tags that can be mapped, and skips the
 * other blocks. A stop in the grammar does not discard the tasks before it: it is reported through
 * the error text, for which LineOf () and Describe () turn the Stop into a sentence with line
 * numbers of the file as given. Escapes are undone here, after the grammar has split the lines.
 */
#include "icalparser.h"
#include <algorithm>
#include <stdexcept>
#include <QCoreApplication>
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
			// Held by reference: the block must outlive this object, as it does in Parse ().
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
				// A field that is present but empty counts as missing.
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
				// A lone backslash at the end has nothing to escape and is kept.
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
					// The pair is consumed whole, so \\n in the file is a backslash and an n, not
					// a line break.
					result += next;
					++i;
					break;
				case 'n':
				case 'N':
					result += '\n';
					++i;
					break;
				default:
					// An unknown escape keeps its backslash; the character after it is taken in
					// the next round.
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
					// The escape is copied untouched, for Unescape () to undo in the separate
					// names: home,a\,b splits into home and a\,b.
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
			// Cut to the format's 15 characters. A date alone, such as "20240105", does not match
			// and gives a null date-time, for which the generator writes no DUE.
			const auto& dt = QDateTime::fromString (value.left (DateFormat.size ()), DateFormat);
			return dt.isValid () ? dt : QDateTime {};
		}

		// The line of the file, counted from 1, that holds the byte at the offset of the unfolded data.
		int LineOf (const QByteArray& data, const std::vector<int>& folds, int offset)
		{
			const auto before = std::upper_bound (folds.begin (), folds.end (), offset) - folds.begin ();
			const auto original = std::min<qint64> (offset + 3 * before, data.size ());
			return 1 + std::count (data.constBegin (), data.constBegin () + original, '\n');
		}

		// A name from the file as a message shows it.
		QString Shown (const std::string& name)
		{
			const auto& text = QString::fromUtf8 (QByteArray::fromStdString (name));
			const int max = 40;
			return text.size () > max ? text.left (max) + QChar { 0x2026 } : text;
		}

		QString Tr (const char *text)
		{
			return QCoreApplication::translate ("Velnor::Dravik::ICalParser", text);
		}

		// Every argument in one pass, so that a name from the file holding "%2" stays as it is.
		QString Describe (const ICal::Stop& stop, int line, int blockLine)
		{
			const auto& at = QString::number (line);
			const auto& found = Shown (stop.Found_);
			const auto& block = Shown (stop.Block_);
			using Reason = ICal::Stop::Reason;
			switch (stop.Reason_)
			{
			case Reason::Empty:
				return Tr ("the file is empty");
			case Reason::NoCalendar:
				return Tr ("the file does not begin with BEGIN:VCALENDAR");
			case Reason::LineEnd:
				return Tr ("line %1 does not end with CR LF").arg (at);
			case Reason::NoColon:
				return Tr ("line %1 has no colon").arg (at);
			case Reason::NoName:
				return Tr ("line %1 has no name before its colon").arg (at);
			case Reason::NoBlockName:
				return Tr ("line %1 begins a block without a name").arg (at);
			case Reason::Nested:
				return Tr ("line %1 begins the block %2 inside the block %3, and blocks inside blocks cannot be read")
						.arg (at, found, block);
			case Reason::WrongEnd:
				return Tr ("line %1 ends the block %2 where the block %3 begun on line %4 should end")
						.arg (at, found, block, QString::number (blockLine));
			case Reason::Unclosed:
				// For an unclosed block the offset is that of its BEGIN line.
				return Tr ("the block %1 begun on line %2 does not end").arg (block, at);
			case Reason::StrayEnd:
				return Tr ("line %1 ends the block %2, which was not begun").arg (at, found);
			case Reason::OutsideBlock:
				return Tr ("line %1 is a property after a block; those of the calendar come before its blocks").arg (at);
			}
			return {};
		}
	}

	ICalParser::ICalParser (ITagsManager& tags)
	: Tags_ { tags }
	{
	}

	QList<TodoItem_ptr> ICalParser::Parse (const QByteArray& data, QString *error) const
	{
		std::vector<int> folds;
		const auto& unfolded = ICal::Unfold (data, &folds);
		const auto& calendar = ICal::ParseCalendar (unfolded);
		if (error)
		{
			error->clear ();
			// Only a wrong END sets BlockOffset_; otherwise 0 is passed as a block line that no
			// message shows.
			if (const auto& stop = calendar.Stop_)
				*error = Describe (*stop, LineOf (data, folds, stop->Offset_),
						stop->BlockOffset_ < 0 ? 0 : LineOf (data, folds, stop->BlockOffset_));
		}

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
			// DESCRIPTION stands in for either field, so a block with it alone gets the same text
			// as title and comment.
			item->SetTitle (Unescape (fields.FirstNonEmpty ("SUMMARY", "DESCRIPTION")));
			item->SetComment (Unescape (fields.FirstNonEmpty ("COMMENT", "DESCRIPTION")));
			// A missing or non-numeric value gives 0.
			item->SetPercentage (fields.Raw ("PERCENT-COMPLETE").toInt ());

			QStringList tagIds;
			// A name that cannot be mapped costs this one task; the blocks after it are still
			// read.
			try
			{
				// Split before unescaping: the other way round, a comma inside a name would look
				// like a separator.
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
