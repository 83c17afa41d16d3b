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
	/** A record of another version leaves the target as it was, with a warning. */
	QDataStream& operator>> (QDataStream& in, Abbreviation& abbrev);

	/** Registers the record and its list with their stream operators. */
	void RegisterAbbreviationTypes ();
}

Q_DECLARE_METATYPE (Velnor::Tolvek::Abbrev::Abbreviation)
Q_DECLARE_METATYPE (QList<Velnor::Tolvek::Abbrev::Abbreviation>)
