#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

class QDataStream;

namespace Velnor::Tolvek::Abbrev
{
	/** A pattern replaced, as a whole word, by its expansion. */
	struct Abbreviation
	{
		QString Pattern_;
		QString Expansion_;
	};

	bool operator== (const Abbreviation& left, const Abbreviation& right);

	/** Version 1: the version byte, the pattern, the expansion. */
	QDataStream& operator<< (QDataStream& out, const Abbreviation& abbrev);
	/** A record of another version leaves the target as it was, with a warning. A record
	 * the stream ends in leaves it as it was too, and fails the stream.
	 */
	QDataStream& operator>> (QDataStream& in, Abbreviation& abbrev);

	/** Reads a list in Qt's form (a 32-bit count, then the records) as far as the bytes
	 * hold whole records of version 1: a count that the bytes do not bear out, a record
	 * cut short or one of another version ends the list, which keeps the records read
	 * before, with one warning. Nothing is allocated for the count itself.
	 */
	void ReadAbbreviationList (QDataStream& in, QList<Abbreviation>& list);

	/** Registers the record and its list with their stream operators; the list's reader
	 * is ReadAbbreviationList ().
	 */
	void RegisterAbbreviationTypes ();
}

Q_DECLARE_METATYPE (Velnor::Tolvek::Abbrev::Abbreviation)
Q_DECLARE_METATYPE (QList<Velnor::Tolvek::Abbrev::Abbreviation>)
