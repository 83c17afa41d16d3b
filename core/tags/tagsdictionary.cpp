/*
 * Writes the dictionary as a plain Qt map and reads it back entry by entry into a temporary, so
 * that a failed read leaves no partial result.
 */
#include "tags/tagsdictionary.h"
#include <QDataStream>

namespace Velnor
{
	QDataStream& operator<< (QDataStream& out, const TagsDictionary& dict)
	{
		// The cast picks Qt's map operator; without it this operator would call itself.
		return out << static_cast<const QMap<QUuid, QString>&> (dict);
	}

	QDataStream& operator>> (QDataStream& in, TagsDictionary& dict)
	{
		dict.clear ();

		quint32 count = 0;
		in >> count;

		// Qt's own map reader would keep both entries of a repeated identifier.
		TagsDictionary result;
		// The status check stops at the first failed entry, however large a corrupt count is.
		for (quint32 i = 0; i < count && in.status () == QDataStream::Ok; ++i)
		{
			QUuid id;
			QString name;
			in >> id >> name;
			if (in.status () == QDataStream::Ok)
				result.insert (id, name);
		}

		if (in.status () == QDataStream::Ok)
			dict = result;
		return in;
	}

	void RegisterTagsDictionaryType ()
	{
		qRegisterMetaType<TagsDictionary> ();
		qRegisterMetaTypeStreamOperators<TagsDictionary> ();
	}
}
