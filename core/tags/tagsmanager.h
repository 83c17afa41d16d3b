#pragma once

#include <QAbstractItemModel>
#include <interfaces/core/itagsmanager.h>
#include <util/tags/tagregistry.h>
#include "tags/tagsdictionary.h"

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
	}

	/** The core's dictionary of tags (a Util::TagRegistry), kept in the store's
	 * "Tags/Dict", and the one-column model of their names in identifier order.
	 *
	 * It is the completion model of every tag line edit in the process while it
	 * lives. Names need not be unique in a store, but a rename never makes two
	 * tags of one name.
	 *
	 * New tags are written to the store and announced (tagsUpdated) once control is back
	 * in the event loop, so that many new tags at once (an import) are written and
	 * announced once; Flush () does it at once, and so does the destructor.
	 */
	class TagsManager : public QAbstractItemModel
					  , public ITagsManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITagsManager)
	public:
		using TagsDictionary_t = TagsDictionary;
	private:
		Util::BaseSettingsManager& Store_;
		Util::TagRegistry Tags_;
		bool PublishPending_ = false;
	public:
		/** @param store the settings whose store keeps the dictionary.
		 */
		explicit TagsManager (Util::BaseSettingsManager& store, QObject *parent = nullptr);
		~TagsManager () override;

		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override;
		QModelIndex parent (const QModelIndex& index) const override;
		int rowCount (const QModelIndex& parent = {}) const override;
		int columnCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex& index, int role = Qt::DisplayRole) const override;

		/** @throws std::runtime_error when several tags bear the name.
		 */
		QString GetID (const QString& name) override;
		QString GetTag (const QString& id) const override;
		QStringList GetAllTags () const override;
		QStringList Split (const QString& text) const override;
		QStringList SplitToIDs (const QString& text) override;
		QString Join (const QStringList& names) const override;
		QString JoinIDs (const QStringList& ids) const override;
		QAbstractItemModel* GetModel () override;
		QObject* GetQObject () override;

		/** Renames the tag of the row; refuses (returning false) a name that another
		 * tag has.
		 */
		bool SetTag (const QModelIndex& index, const QString& name);
		void RemoveTag (const QModelIndex& index);

		/** Writes and announces the tags added since the last time, if any. */
		void Flush ();
	private:
		QString AddTag (const QString& name);
		void SchedulePublish ();
		void Publish ();
		void LoadTags ();
		void SaveTags () const;
		int RowOf (const QModelIndex& index) const;
	signals:
		void tagsUpdated (const QStringList& allTags);
	};
}
