#include "abbreviation.h"
#include <QDataStream>
#include <QIODevice>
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
		in >> version;
		if (in.status () != QDataStream::Ok)
			return in;

		if (version != 1)
		{
			qWarning () << Q_FUNC_INFO
					<< "unknown version"
					<< version;
			return in;
		}

		QString pattern;
		QString expansion;
		in >> pattern >> expansion;
		if (in.status () == QDataStream::Ok)
			abbrev = { pattern, expansion };
		return in;
	}

	namespace
	{
		// The version byte and two string lengths.
		constexpr qint64 SmallestRecord = 1 + 4 + 4;

		bool HoldsRecord (const QDataStream& in)
		{
			const auto device = in.device ();
			return device && device->bytesAvailable () >= SmallestRecord;
		}
	}

	void ReadAbbreviationList (QDataStream& in, QList<Abbreviation>& list)
	{
		list.clear ();
		quint32 count = 0;
		in >> count;
		if (in.status () != QDataStream::Ok)
		{
			qWarning () << Q_FUNC_INFO
					<< "no count in the stored list";
			return;
		}

		while (static_cast<quint32> (list.size ()) < count && HoldsRecord (in))
		{
			Abbreviation abbrev;
			in >> abbrev;
			if (in.status () != QDataStream::Ok)
				break;
			list << abbrev;
		}

		if (static_cast<quint32> (list.size ()) < count)
			qWarning () << Q_FUNC_INFO
					<< "the stored list is damaged: it counts"
					<< count
					<< "records, of which"
					<< list.size ()
					<< "could be read";
	}

	namespace
	{
		void SaveList (QDataStream& out, const void *list)
		{
			out << *static_cast<const QList<Abbreviation>*> (list);
		}

		void LoadList (QDataStream& in, void *list)
		{
			ReadAbbreviationList (in, *static_cast<QList<Abbreviation>*> (list));
		}
	}

	void RegisterAbbreviationTypes ()
	{
		qRegisterMetaType<Abbreviation> ("Velnor::Tolvek::Abbrev::Abbreviation");
		qRegisterMetaTypeStreamOperators<Abbreviation> ("Velnor::Tolvek::Abbrev::Abbreviation");
		const auto listType = qRegisterMetaType<QList<Abbreviation>> ("QList<Velnor::Tolvek::Abbrev::Abbreviation>");
		QMetaType::registerStreamOperators (listType, &SaveList, &LoadList);
	}
}
