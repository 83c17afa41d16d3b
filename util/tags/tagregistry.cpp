/*
 * Keeps two containers in step: the map from identifier to name, whose order gives the rows, and
 * the reverse index from name to identifiers. Each change to the map updates the index in the same
 * call, so lookups by name need no scan. Between MakeNew and its Insert no other change may come,
 * or the row can be wrong.
 */
#include "tagregistry.h"
#include <stdexcept>

namespace Velnor::Util
{
	const TagRegistry::Tags_t& TagRegistry::GetTags () const
	{
		return Tags_;
	}

	void TagRegistry::SetTags (const Tags_t& tags)
	{
		Tags_ = tags;
		IDsByName_.clear ();
		for (auto it = Tags_.begin (); it != Tags_.end (); ++it)
			IDsByName_ [*it] << it.key ();
	}

	int TagRegistry::GetCount () const
	{
		return Tags_.size ();
	}

	QStringList TagRegistry::GetNames () const
	{
		return Tags_.values ();
	}

	QString TagRegistry::GetName (const QUuid& id) const
	{
		return Tags_.value (id);
	}

	QString TagRegistry::GetNameAt (int row) const
	{
		if (row < 0 || row >= Tags_.size ())
			return {};
		return *std::next (Tags_.begin (), row);
	}

	bool TagRegistry::HasName (const QString& name) const
	{
		return IDsByName_.contains (name);
	}

	QUuid TagRegistry::FindID (const QString& name) const
	{
		const auto& ids = IDsByName_.value (name);
		switch (ids.size ())
		{
		case 0:
			return {};
		case 1:
			return ids.first ();
		default:
			throw std::runtime_error { "More than one key for " + name.toLocal8Bit ().toStdString () };
		}
	}

	TagRegistry::NewTag TagRegistry::MakeNew () const
	{
		const auto& id = QUuid::createUuid ();
		// The row is the number of smaller identifiers: with three tags, one of them below the new
		// identifier, it is 1.
		return { id, static_cast<int> (std::distance (Tags_.begin (), Tags_.lowerBound (id))) };
	}

	void TagRegistry::Insert (const NewTag& tag, const QString& name)
	{
		Tags_.insert (tag.ID_, name);
		IDsByName_ [name] << tag.ID_;
	}

	bool TagRegistry::Rename (int row, const QString& name)
	{
		if (row < 0 || row >= Tags_.size ())
			return false;

		const auto pos = std::next (Tags_.begin (), row);
		// Skipping the tag's own identifier lets a rename to its present name succeed if no other
		// tag bears it.
		for (const auto& other : IDsByName_.value (name))
			if (other != pos.key ())
				return false;

		// Goes first because it needs the old name, which the assignment overwrites.
		Unindex (pos.key (), *pos);
		*pos = name;
		IDsByName_ [name] << pos.key ();
		return true;
	}

	bool TagRegistry::Remove (int row)
	{
		if (row < 0 || row >= Tags_.size ())
			return false;
		const auto pos = std::next (Tags_.begin (), row);
		Unindex (pos.key (), *pos);
		Tags_.erase (pos);
		return true;
	}

	void TagRegistry::Unindex (const QUuid& id, const QString& name)
	{
		auto& ids = IDsByName_ [name];
		ids.removeOne (id);
		// HasName tests only for the key, so an emptied list must go.
		if (ids.isEmpty ())
			IDsByName_.remove (name);
	}
}
