#pragma once

#include <memory>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Velnor::Dravik
{
	class TodoItem;
	using TodoItem_ptr = std::shared_ptr<TodoItem>;

	/** One task: title, comment, tag ids, creation and due times, progress
	 * and the ids of the tasks it depends on.
	 */
	class TodoItem
	{
		QString ID_;
		QString Title_;
		QString Comment_;
		QStringList TagIDs_;
		QDateTime Created_;
		QDateTime Due_;
		int Percentage_ = 0;
		QStringList Deps_;

		static TodoItem_ptr Read (const QByteArray& data, QString& error);
	public:
		TodoItem ();
		explicit TodoItem (const QString& id);

		TodoItem_ptr Clone () const;
		void CopyFrom (const TodoItem_ptr& other);

		QString GetID () const;

		QString GetTitle () const;
		void SetTitle (const QString& title);

		QString GetComment () const;
		void SetComment (const QString& comment);

		QStringList GetTagIDs () const;
		void SetTagIDs (const QStringList& ids);

		QDateTime GetCreated () const;
		void SetCreated (const QDateTime& created);

		QDateTime GetDue () const;
		void SetDue (const QDateTime& due);

		int GetPercentage () const;
		void SetPercentage (int percentage);

		QStringList GetDeps () const;
		void SetDeps (const QStringList& deps);
		void AddDep (const QString& id);

		/** The record stream, version 1.
		 */
		QByteArray Serialize () const;

		/** Reads a record stream; null for an unknown version or a short or corrupt
		 * record. Why it cannot be read goes to error, or without one to a warning.
		 */
		static TodoItem_ptr Deserialize (const QByteArray& data, QString *error = nullptr);

		/** The fields by name, tags as names, without the id.
		 */
		QVariantMap ToMap () const;

		/** The fields of this item whose values differ from the other's.
		 */
		QVariantMap DiffWith (const TodoItem_ptr& other) const;

		/** Sets the fields present in the map, as ToMap names them;
		 * "Created" and "Due" are date-times or seconds since 1970 UTC.
		 * The tags manager may throw std::runtime_error for "Tags".
		 */
		void ApplyDiff (const QVariantMap& diff);
	};
}
