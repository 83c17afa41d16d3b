#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QUuid>

class QDataStream;

namespace Velnor
{
	/** Tag names by identifier, ordered by identifier.
	 *
	 * A type of its own, so that the settings store names it
	 * "Velnor::TagsManager::TagsDictionary_t".
	 */
	class TagsDictionary : public QMap<QUuid, QString>
	{
	public:
		using QMap::QMap;

		TagsDictionary () = default;
	};

	/** Qt's map stream: the count, then identifier and name pairs. A stream that ends
	 * early or is corrupt gives an empty dictionary; of two entries of one identifier
	 * the later one stays.
	 */
	QDataStream& operator<< (QDataStream& out, const TagsDictionary& dict);
	QDataStream& operator>> (QDataStream& in, TagsDictionary& dict);

	/** Registers the dictionary's meta-type and its stream operators.
	 */
	void RegisterTagsDictionaryType ();
}

// As Q_DECLARE_METATYPE, under the name the store keeps.
template<>
struct QMetaTypeId<Velnor::TagsDictionary>
{
	enum { Defined = 1 };

	static int qt_metatype_id ()
	{
		static QBasicAtomicInt id = Q_BASIC_ATOMIC_INITIALIZER (0);
		if (const int known = id.loadAcquire ())
			return known;
		const int newId = qRegisterMetaType<Velnor::TagsDictionary> ("Velnor::TagsManager::TagsDictionary_t",
				reinterpret_cast<Velnor::TagsDictionary*> (quintptr (-1)));
		id.storeRelease (newId);
		return newId;
	}
};
