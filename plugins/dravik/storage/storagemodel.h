#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>
#include "todoitem.h"

namespace Velnor::Dravik
{
	class TodoStorage;

	/** The items of a storage as a two-level tree: every item at the top
	 * level, and below each the items it depends on.
	 */
	class StorageModel : public QAbstractItemModel
	{
		Q_OBJECT

		TodoStorage *Storage_ = nullptr;
		const QStringList Headers_;

		// A child's internal id names its parent item, not the parent's row,
		// so that child indices stay right when top-level rows move.
		mutable QHash<QString, quintptr> ParentKeys_;
		mutable QStringList ParentIds_;
	public:
		enum Columns
		{
			Title,
			Tags,
			DueDate,
			Created,
			Percentage
		};

		enum Roles
		{
			ItemID = Qt::UserRole + 1,
			ItemTitle,
			ItemTags,
			ItemProgress,
			ItemComment,
			ItemDueDate
		};

		explicit StorageModel (QObject *parent = nullptr);

		void SetStorage (TodoStorage *storage);

		/** The item shown at the index; null when there is none.
		 */
		TodoItem_ptr GetItemForIndex (const QModelIndex& index) const;

		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override;
		QModelIndex parent (const QModelIndex& index) const override;
		int rowCount (const QModelIndex& parent = {}) const override;
		int columnCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex& index, int role = Qt::DisplayRole) const override;
		bool setData (const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
		QVariant headerData (int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
		Qt::ItemFlags flags (const QModelIndex& index) const override;
	private:
		quintptr GetParentKey (const QString& parentId) const;
		QString GetParentID (const QModelIndex& child) const;

		QVariant GetPercentage (const TodoItem_ptr& item) const;
		QString GetToolTip (const TodoItem_ptr& item) const;
		bool SetEdited (const TodoItem_ptr& item, int column, const QVariant& value) const;
	private slots:
		void handleItemAboutToBeAdded (int index);
		void handleItemAdded (int index);
		void handleItemUpdated (int index);
		void handleItemRemoved (int index);
		void handleItemRemovalComplete (int index);
		void handleItemDepAboutToBeAdded (int item, int dep);
		void handleItemDepAdded (int item, int dep);
		void handleItemDepAboutToBeRemoved (int item, int dep);
		void handleItemDepRemoved (int item, int dep);
	};
}
