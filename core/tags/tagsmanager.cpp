/*
 * Serves the tag registry as a flat list model and keeps the settings store in step with it. The
 * constructor loads the stored tags first and adds "untagged" only if that name is absent. Each
 * change goes through the model's begin and end calls or dataChanged, then to Publish (), which
 * saves the whole dictionary and emits tagsUpdated. Renames and removals publish at once, while
 * additions wait for a queued Flush ().
 */
#include "tags/tagsmanager.h"
#include <utility>
#include <QSettings>
#include <util/tags/tagnames.h>
#include <util/tags/tagscompleter.h>
#include <xsd/basesettingsmanager.h>

namespace Velnor
{
	TagsManager::TagsManager (Util::BaseSettingsManager& store, QObject *parent)
	: QAbstractItemModel { parent }
	, Store_ { store }
	{
		LoadTags ();

		// Also a store holding "untagged" twice loads.
		const auto& untagged = tr ("untagged");
		if (!Tags_.HasName (untagged))
		{
			AddTag (untagged);
			// Saves at once; the call that AddTag () queued later finds nothing pending and does
			// nothing.
			Flush ();
		}

		Util::TagsCompleter::CompletionModel_ = this;
	}

	TagsManager::~TagsManager ()
	{
		Flush ();

		// Another manager may have taken over the pointer since, and its model must stay in place.
		if (Util::TagsCompleter::CompletionModel_ == this)
			Util::TagsCompleter::CompletionModel_ = nullptr;
	}

	QModelIndex TagsManager::index (int row, int column, const QModelIndex& parent) const
	{
		if (!hasIndex (row, column, parent))
			return {};
		return createIndex (row, column);
	}

	QModelIndex TagsManager::parent (const QModelIndex&) const
	{
		return {};
	}

	int TagsManager::rowCount (const QModelIndex& parent) const
	{
		return parent.isValid () ? 0 : Tags_.GetCount ();
	}

	int TagsManager::columnCount (const QModelIndex&) const
	{
		return 1;
	}

	QVariant TagsManager::data (const QModelIndex& index, int role) const
	{
		if (role != Qt::DisplayRole || !index.isValid () || index.row () >= Tags_.GetCount ())
			return {};
		return Tags_.GetNameAt (index.row ());
	}

	QString TagsManager::GetID (const QString& name)
	{
		const auto& id = Tags_.FindID (name);
		// Looking up an unknown name adds it, so this call can insert a row and schedule a save.
		return id.isNull () ? AddTag (name) : id.toString ();
	}

	QString TagsManager::GetTag (const QString& id) const
	{
		return Tags_.GetName (QUuid { id });
	}

	QStringList TagsManager::GetAllTags () const
	{
		return Tags_.GetNames ();
	}

	QStringList TagsManager::Split (const QString& text) const
	{
		return Util::SplitTagNames (text);
	}

	QStringList TagsManager::SplitToIDs (const QString& text)
	{
		QStringList result;
		// Whitespace is trimmed and inner runs become one space, so "my  tag" and "my tag" get the
		// same identifier.
		for (const auto& name : Split (text))
			result << GetID (name.simplified ());
		return result;
	}

	QString TagsManager::Join (const QStringList& names) const
	{
		return Util::JoinTagNames (names);
	}

	QString TagsManager::JoinIDs (const QStringList& ids) const
	{
		QStringList names;
		for (const auto& id : ids)
			names << GetTag (id);
		return Join (names);
	}

	QAbstractItemModel* TagsManager::GetModel ()
	{
		return this;
	}

	QObject* TagsManager::GetQObject ()
	{
		return this;
	}

	bool TagsManager::SetTag (const QModelIndex& index, const QString& name)
	{
		if (!Tags_.Rename (RowOf (index), name))
			return false;

		emit dataChanged (index, index);
		// Saving writes the whole dictionary, so additions still pending go out with it.
		Publish ();
		return true;
	}

	void TagsManager::RemoveTag (const QModelIndex& index)
	{
		const auto row = RowOf (index);
		if (row < 0)
			return;

		beginRemoveRows ({}, row, row);
		Tags_.Remove (row);
		endRemoveRows ();

		Publish ();
	}

	void TagsManager::Flush ()
	{
		if (PublishPending_)
			Publish ();
	}

	QString TagsManager::AddTag (const QString& name)
	{
		// Rows follow identifier order, so a new tag can land anywhere in the list. Its row must
		// be known before beginInsertRows () and the insertion itself.
		const auto& tag = Tags_.MakeNew ();
		beginInsertRows ({}, tag.Row_, tag.Row_);
		Tags_.Insert (tag, name);
		endInsertRows ();

		SchedulePublish ();
		return tag.ID_.toString ();
	}

	void TagsManager::SchedulePublish ()
	{
		// Only the first addition queues a call: ten tags added in a row give one save and one
		// signal. Having this as the context drops the call if the manager is destroyed first.
		if (std::exchange (PublishPending_, true))
			return;
		QMetaObject::invokeMethod (this, [this] { Flush (); }, Qt::QueuedConnection);
	}

	void TagsManager::Publish ()
	{
		// Cleared before the signal, so that a slot which adds a tag can schedule the next save.
		PublishPending_ = false;
		SaveTags ();
		emit tagsUpdated (GetAllTags ());
	}

	void TagsManager::LoadTags ()
	{
		const auto& settings = Store_.GetSettings ();
		settings->beginGroup ("Tags");
		auto value = settings->value ("Dict");
		settings->endGroup ();

		TagsDictionary_t tags;
		if (value.userType () == qMetaTypeId<TagsDictionary_t> ())
			tags = value.value<TagsDictionary_t> ();
		else if (value.convert (qMetaTypeId<TagsDictionary_t> ()))
			tags = value.value<TagsDictionary_t> ();

		// An empty dictionary would announce rows 0 to -1, which is no valid range; three tags
		// announce rows 0 to 2.
		if (tags.isEmpty ())
			return;

		beginInsertRows ({}, 0, tags.size () - 1);
		Tags_.SetTags (tags);
		endInsertRows ();
	}

	void TagsManager::SaveTags () const
	{
		const auto& settings = Store_.GetSettings ();
		settings->beginGroup ("Tags");
		// The value must be of the dictionary's own type, not the plain map, for the store to name
		// it as LoadTags () expects.
		TagsDictionary_t dict;
		static_cast<Util::TagRegistry::Tags_t&> (dict) = Tags_.GetTags ();
		settings->setValue ("Dict", QVariant::fromValue (dict));
		settings->endGroup ();
	}

	int TagsManager::RowOf (const QModelIndex& index) const
	{
		// Turns away indexes of other models, such as a proxy's, and rows past the current end.
		if (!index.isValid () || index.model () != this || index.row () >= Tags_.GetCount ())
			return -1;
		return index.row ();
	}
}
