/*
 * Keeps tags in a map from generated id to name and shows the same map as a one-column list model,
 * rows in id order. Plant adds a tag and announces it, and GetID falls back on it for names not
 * yet known. The text conversions split or join names and go through GetID or GetTag for ids.
 */
#include "faketagsmanager.h"
#include <stdexcept>
#include <util/tags/tagnames.h>

namespace Velnor::TestSupport
{
	FakeTagsManager::FakeTagsManager (QObject *parent)
	: QAbstractListModel { parent }
	{
	}

	QString FakeTagsManager::Plant (const QString& name)
	{
		// The row is the id's place in the sorted map, found before the insertion because
		// beginInsertRows must come before the change. With two ids below the new one, the row is
		// 2.
		const auto id = QUuid::createUuid ();
		const auto row = static_cast<int> (std::distance (Tags_.begin (), Tags_.lowerBound (id)));
		beginInsertRows ({}, row, row);
		Tags_ [id] = name;
		endInsertRows ();
		emit tagsUpdated (GetAllTags ());
		return id.toString ();
	}

	QString FakeTagsManager::GetID (const QString& name)
	{
		const auto& ids = Tags_.keys (name);
		if (ids.isEmpty ())
			return Plant (name);
		// Plant accepts a name that is already there, so a name can have several ids; such a
		// lookup throws rather than picks one.
		if (ids.size () > 1)
			throw std::runtime_error { "More than one key for " + name.toLocal8Bit ().toStdString () };
		return ids.first ().toString ();
	}

	QString FakeTagsManager::GetTag (const QString& id) const
	{
		return Tags_.value (QUuid { id });
	}

	QStringList FakeTagsManager::GetAllTags () const
	{
		return Tags_.values ();
	}

	QStringList FakeTagsManager::Split (const QString& text) const
	{
		return Util::SplitTagNames (text);
	}

	QStringList FakeTagsManager::SplitToIDs (const QString& text)
	{
		// Ids keep the order of the names, and an unknown name is planted on the way.
		QStringList result;
		for (const auto& name : Split (text))
			result << GetID (name.simplified ());
		return result;
	}

	QString FakeTagsManager::Join (const QStringList& names) const
	{
		return Util::JoinTagNames (names);
	}

	QString FakeTagsManager::JoinIDs (const QStringList& ids) const
	{
		QStringList names;
		for (const auto& id : ids)
			names << GetTag (id);
		return Join (names);
	}

	QAbstractItemModel* FakeTagsManager::GetModel ()
	{
		return this;
	}

	QObject* FakeTagsManager::GetQObject ()
	{
		return this;
	}

	int FakeTagsManager::rowCount (const QModelIndex& parent) const
	{
		return parent.isValid () ? 0 : Tags_.size ();
	}

	QVariant FakeTagsManager::data (const QModelIndex& index, int role) const
	{
		if (!index.isValid () || role != Qt::DisplayRole || index.row () >= Tags_.size ())
			return {};
		return *std::next (Tags_.begin (), index.row ());
	}
}
