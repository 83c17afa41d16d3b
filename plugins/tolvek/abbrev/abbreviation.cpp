/*
 * Gives abbreviations a versioned binary form and teaches Qt's meta-type system to store single
 * records and lists in it. Once RegisterAbbreviationTypes has run, a QVariant holding a list is
 * saved record by record and loaded through ReadAbbreviationList, which keeps what it can of
 * damaged data.
 */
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
		// The version must stay a single byte in front, because ReadAbbreviationList peeks at just
		// that byte.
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
			// The stream's status stays Ok and the rest of the record is unread, so the caller
			// cannot tell this from success by the status.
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
	}

	void ReadAbbreviationList (QDataStream& in, QList<Abbreviation>& list)
	{
		list.clear ();
		quint32 count = 0;
		in >> count;
		if (in.status () != QDataStream::Ok)
		{
			qWarning () << Q_FUNC_INFO
					<< "the stored list has no count";
			return;
		}

		// A record of another version has a length of its own: nothing after it can be read.
		const auto device = in.device ();
		QString stop;
		// The count is only an upper limit. If it says 5 but 8 bytes are left, the loop stops, as
		// the smallest record takes 9.
		while (static_cast<quint32> (list.size ()) < count)
		{
			// Peeking leaves the byte in place for the operator, which reads the version again.
			char version = 0;
			if (!device || device->bytesAvailable () < SmallestRecord || device->peek (&version, 1) != 1)
			{
				stop = "its bytes end";
				break;
			}
			if (version != 1)
			{
				stop = "a record of the unknown version " + QString::number (version);
				break;
			}

			Abbreviation abbrev;
			in >> abbrev;
			if (in.status () != QDataStream::Ok)
			{
				stop = "a record cut short";
				break;
			}
			list << abbrev;
		}

		if (!stop.isEmpty ())
			qWarning () << Q_FUNC_INFO
					<< "the stored list counts"
					<< count
					<< "records; kept the"
					<< list.size ()
					<< "before"
					<< stop;
	}

	namespace
	{
		// The untyped pointer is the form the meta-type system calls; it must point to a list of
		// exactly this type.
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
		// Installs the tolerant reader under the list's type id in place of Qt's generic one,
		// which takes the count as given.
		QMetaType::registerStreamOperators (listType, &SaveList, &LoadList);
	}
}
