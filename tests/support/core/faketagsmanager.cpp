/*
 * Presents a tag registry both as a tags manager and as a flat list model. Plant () is the one
 * place that adds tags, and it keeps the model's views and the tagsUpdated listeners informed.
 * GetID () and SplitToIDs () go through it for unknown names, so asking for an ID can add a row.
 */
#include "faketagsmanager.h"
#include <util/tags/tagnames.h>

namespace Velnor::TestSupport
{
	FakeTagsManager::FakeTagsManager (QObject *parent)
	: QAbstractListModel { parent }
	{
	}

	QString FakeTagsManager::Plant (const QString& name)
	{
		const auto& tag = Tags_.MakeNew ();
		// Qt requires the row to be announced before the data changes, hence the tag is made first
		// to learn its row and inserted afterwards.
		beginInsertRows ({}, tag.Row_, tag.Row_);
		Tags_.Insert (tag, name);
		endInsertRows ();
		emit tagsUpdated (GetAllTags ());
		return tag.ID_.toString ();
	}

	QString FakeTagsManager::GetID (const QString& name)
	{
		const auto& id = Tags_.FindID (name);
		return id.isNull () ? Plant (name) : id.toString ();
	}

	QString FakeTagsManager::GetTag (const QString& id) const
	{
		return Tags_.GetName (QUuid { id });
	}

	QStringList FakeTagsManager::GetAllTags () const
	{
		return Tags_.GetNames ();
	}

	QStringList FakeTagsManager::Split (const QString& text) const
	{
		return Util::SplitTagNames (text);
	}

	QStringList FakeTagsManager::SplitToIDs (const QString& text)
	{
		QStringList result;
		// Outer blanks are cut and inner runs collapsed before the lookup, so " big   cat " is
		// looked up as "big cat".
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
		// A valid parent is a tag, and tags have no children.
		return parent.isValid () ? 0 : Tags_.GetCount ();
	}

	QVariant FakeTagsManager::data (const QModelIndex& index, int role) const
	{
		if (!index.isValid () || role != Qt::DisplayRole || index.row () >= Tags_.GetCount ())
			return {};
		return Tags_.GetNameAt (index.row ());
	}
}
