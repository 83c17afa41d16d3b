#include "tags/tagsmanager.h"
#include <stdexcept>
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
		if (!IDsByName_.contains (untagged))
		{
			AddTag (untagged);
			Flush ();
		}

		Util::TagsCompleter::CompletionModel_ = this;
	}

	TagsManager::~TagsManager ()
	{
		Flush ();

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
		return parent.isValid () ? 0 : Tags_.size ();
	}

	int TagsManager::columnCount (const QModelIndex&) const
	{
		return 1;
	}

	QVariant TagsManager::data (const QModelIndex& index, int role) const
	{
		if (role != Qt::DisplayRole || !index.isValid () || index.row () >= Tags_.size ())
			return {};
		return *std::next (Tags_.begin (), index.row ());
	}

	QString TagsManager::GetID (const QString& name)
	{
		const auto& ids = IDsByName_.value (name);
		switch (ids.size ())
		{
		case 0:
			return AddTag (name);
		case 1:
			return ids.first ().toString ();
		default:
			throw std::runtime_error { "More than one key for " + name.toLocal8Bit ().toStdString () };
		}
	}

	QString TagsManager::GetTag (const QString& id) const
	{
		return Tags_.value (QUuid { id });
	}

	QStringList TagsManager::GetAllTags () const
	{
		return Tags_.values ();
	}

	QStringList TagsManager::Split (const QString& text) const
	{
		return Util::SplitTagNames (text);
	}

	QStringList TagsManager::SplitToIDs (const QString& text)
	{
		QStringList result;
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
		const auto pos = ByIndex (index);
		if (pos == Tags_.end ())
			return false;

		for (const auto& other : IDsByName_.value (name))
			if (other != pos.key ())
				return false;

		UnindexName (pos.key (), *pos);
		*pos = name;
		IndexName (pos.key (), name);
		emit dataChanged (index, index);
		Publish ();
		return true;
	}

	void TagsManager::RemoveTag (const QModelIndex& index)
	{
		const auto pos = ByIndex (index);
		if (pos == Tags_.end ())
			return;

		beginRemoveRows ({}, index.row (), index.row ());
		UnindexName (pos.key (), *pos);
		Tags_.erase (pos);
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
		const auto& id = QUuid::createUuid ();
		const int row = std::distance (Tags_.begin (), Tags_.lowerBound (id));

		beginInsertRows ({}, row, row);
		Tags_.insert (id, name);
		IndexName (id, name);
		endInsertRows ();

		SchedulePublish ();
		return id.toString ();
	}

	void TagsManager::IndexName (const QUuid& id, const QString& name)
	{
		IDsByName_ [name] << id;
	}

	void TagsManager::UnindexName (const QUuid& id, const QString& name)
	{
		auto& ids = IDsByName_ [name];
		ids.removeOne (id);
		if (ids.isEmpty ())
			IDsByName_.remove (name);
	}

	void TagsManager::SchedulePublish ()
	{
		if (std::exchange (PublishPending_, true))
			return;
		QMetaObject::invokeMethod (this, [this] { Flush (); }, Qt::QueuedConnection);
	}

	void TagsManager::Publish ()
	{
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

		if (tags.isEmpty ())
			return;

		beginInsertRows ({}, 0, tags.size () - 1);
		Tags_ = tags;
		for (auto it = Tags_.begin (); it != Tags_.end (); ++it)
			IndexName (it.key (), *it);
		endInsertRows ();
	}

	void TagsManager::SaveTags () const
	{
		const auto& settings = Store_.GetSettings ();
		settings->beginGroup ("Tags");
		settings->setValue ("Dict", QVariant::fromValue (Tags_));
		settings->endGroup ();
	}

	TagsManager::TagsDictionary_t::iterator TagsManager::ByIndex (const QModelIndex& index)
	{
		if (!index.isValid () || index.model () != this || index.row () >= Tags_.size ())
			return Tags_.end ();
		return std::next (Tags_.begin (), index.row ());
	}
}
