/*
 * Compares locale entries and moves them through QDataStream, singly or as a list. Each entry
 * starts with its own version byte, and a list is a 32-bit count followed by its entries.
 * RegisterLocaleEntryTypes makes the list form available to QVariant.
 */
#include "localeentry.h"
#include <QDataStream>
#include <QtDebug>

namespace Velnor::Skelvin
{
	// Quality_ is left out: entries for the same language and country are equal whatever their
	// quality.
	bool operator== (const LocaleEntry& left, const LocaleEntry& right)
	{
		return left.Language_ == right.Language_ &&
				left.Country_ == right.Country_;
	}

	bool operator!= (const LocaleEntry& left, const LocaleEntry& right)
	{
		return !(left == right);
	}

	QDataStream& operator<< (QDataStream& out, const LocaleEntry& entry)
	{
		out << static_cast<quint8> (1)
				<< entry.Language_
				<< entry.Country_
				<< entry.Quality_;
		return out;
	}

	QDataStream& operator>> (QDataStream& in, LocaleEntry& entry)
	{
		quint8 version = 0;
		in >> version;
		// Versions 1 and 2 are read with the same three fields.
		if (version != 1 && version != 2)
		{
			qWarning () << Q_FUNC_INFO
					<< "unknown version"
					<< version;
			// The status is what stops the loop in ReadLocaleEntries.
			in.setStatus (QDataStream::ReadCorruptData);
			return in;
		}

		in >> entry.Language_
				>> entry.Country_
				>> entry.Quality_;
		return in;
	}

	void WriteLocaleEntries (QDataStream& out, const LocaleEntries_t& entries)
	{
		out << static_cast<quint32> (entries.size ());
		for (const auto& entry : entries)
			out << entry;
	}

	void ReadLocaleEntries (QDataStream& in, LocaleEntries_t& entries)
	{
		entries.clear ();

		quint32 count = 0;
		in >> count;
		// The count comes from the stream and is not relied on: a count of 1000 followed by two
		// entries ends after two.
		for (quint32 i = 0; i < count && in.status () == QDataStream::Ok && !in.atEnd (); ++i)
		{
			LocaleEntry entry;
			in >> entry;
			entries << (in.status () == QDataStream::Ok ? entry : LocaleEntry {});
		}
	}

	namespace
	{
		// The meta-type system passes values as untyped pointers; these two functions restore the
		// list type.
		void SaveList (QDataStream& out, const void *list)
		{
			WriteLocaleEntries (out, *static_cast<const LocaleEntries_t*> (list));
		}

		void LoadList (QDataStream& in, void *list)
		{
			ReadLocaleEntries (in, *static_cast<LocaleEntries_t*> (list));
		}
	}

	void RegisterLocaleEntryTypes ()
	{
		qRegisterMetaType<LocaleEntry> ("Velnor::Skelvin::LocaleEntry");
		// The id is kept because the stream functions are attached to it below.
		const auto listId = qRegisterMetaType<LocaleEntries_t> ("QList<Velnor::Skelvin::LocaleEntry>");
		qRegisterMetaType<LocaleEntries_t> ("QList<LocaleEntry>");
		QMetaType::registerStreamOperators (listId, &SaveList, &LoadList);
	}
}
