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

	QUuid TagRegistry::FindID (const QString& name) const
	{
		const auto& ids = Tags_.keys (name);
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
		return { id, static_cast<int> (std::distance (Tags_.begin (), Tags_.lowerBound (id))) };
	}

	void TagRegistry::Insert (const NewTag& tag, const QString& name)
	{
		Tags_.insert (tag.ID_, name);
	}

	bool TagRegistry::Rename (int row, const QString& name)
	{
		if (row < 0 || row >= Tags_.size ())
			return false;

		const auto pos = std::next (Tags_.begin (), row);
		for (auto other = Tags_.begin (); other != Tags_.end (); ++other)
			if (other != pos && *other == name)
				return false;
		*pos = name;
		return true;
	}

	bool TagRegistry::Remove (int row)
	{
		if (row < 0 || row >= Tags_.size ())
			return false;
		Tags_.erase (std::next (Tags_.begin (), row));
		return true;
	}
}
