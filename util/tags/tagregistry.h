#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include "tagsconfig.h"

namespace Velnor::Util
{
	/** Tag names by identifier, in identifier order (the rows of a tags model), and the
	 * rules on them: a name has a single identifier, and a rename never makes two tags of
	 * one name. A store may still hold several tags of one name; asking for that name's
	 * identifier is an error then. No storage, no signals: the owner adds those.
	 */
	class UTIL_TAGS_API TagRegistry
	{
	public:
		using Tags_t = QMap<QUuid, QString>;
	private:
		Tags_t Tags_;
		// The identifiers of each name, for the lookups by name.
		QHash<QString, QList<QUuid>> IDsByName_;
	public:
		const Tags_t& GetTags () const;
		void SetTags (const Tags_t& tags);

		int GetCount () const;
		QStringList GetNames () const;
		QString GetName (const QUuid& id) const;
		/** The name of the tag in the row, or a null string. */
		QString GetNameAt (int row) const;
		bool HasName (const QString& name) const;

		/** The identifier of the tag of that name; a null one when there is none.
		 * @throws std::runtime_error when several tags bear the name.
		 */
		QUuid FindID (const QString& name) const;

		/** A new identifier and the row its tag will take. */
		struct NewTag
		{
			QUuid ID_;
			int Row_;
		};
		NewTag MakeNew () const;
		/** Adds the tag of an identifier from MakeNew, whatever names exist. */
		void Insert (const NewTag& tag, const QString& name);

		/** Renames the tag of the row; false when there is no such row or another tag has the name. */
		bool Rename (int row, const QString& name);
		/** Removes the tag of the row; false when there is no such row. */
		bool Remove (int row);
	private:
		void Unindex (const QUuid& id, const QString& name);
	};
}
