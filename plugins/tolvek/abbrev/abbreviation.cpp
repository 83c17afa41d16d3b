#include "abbreviation.h"
#include <QDataStream>
#include <QtDebug>

namespace Velnor::Tolvek::Abbrev
{
	bool operator== (const Abbreviation& left, const Abbreviation& right)
	{
		return left.Pattern_ == right.Pattern_ && left.Expansion_ == right.Expansion_;
	}

	QDataStream& operator<< (QDataStream& out, const Abbreviation& abbrev)
	{
		out << static_cast<qint8> (1)
				<< abbrev.Pattern_
				<< abbrev.Expansion_;
		return out;
	}

	QDataStream& operator>> (QDataStream& in, Abbreviation& abbrev)
	{
		qint8 version = 0;
		if (!in.atEnd ())
			in >> version;
		if (version == 1)
			in >> abbrev.Pattern_
					>> abbrev.Expansion_;
		else
			qWarning () << Q_FUNC_INFO
					<< "unknown version"
					<< version;
		return in;
	}

	void RegisterAbbreviationTypes ()
	{
		qRegisterMetaType<Abbreviation> ("Velnor::Tolvek::Abbrev::Abbreviation");
		qRegisterMetaTypeStreamOperators<Abbreviation> ("Velnor::Tolvek::Abbrev::Abbreviation");
		qRegisterMetaType<QList<Abbreviation>> ("QList<Velnor::Tolvek::Abbrev::Abbreviation>");
		qRegisterMetaTypeStreamOperators<QList<Abbreviation>> ("QList<Velnor::Tolvek::Abbrev::Abbreviation>");
	}
}
