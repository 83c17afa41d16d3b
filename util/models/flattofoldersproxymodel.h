#pragma once

#include <memory>
#include <QAbstractItemModel>
#include <QMultiHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include "modelsconfig.h"

namespace Velnor
{
	class ITagsManager;

	/** The role under which a model gives a row's tag ids as a QStringList. */
	enum FlatToFoldersRoles
	{
		TagsListRole = Qt::UserRole + 100
	};

	struct FlatTreeItem;
	using FlatTreeItem_ptr = std::shared_ptr<FlatTreeItem>;

	/** A node of the folders tree: the root, a tag's folder or a source row under a folder. */
	struct FlatTreeItem
	{
		QList<FlatTreeItem_ptr> C_;
		std::weak_ptr<FlatTreeItem> Parent_;

		enum class Type
		{
			Root,
			Folder,
			Item
		};
		Type Type_ = Type::Root;

		QPersistentModelIndex Index_;
		QString Tag_;

		int Row () const;
	};
}

namespace Velnor::Util
{
	/** Shows a flat list model as a tree of tag folders, a source row under each of its tags.
	 *
	 * Rows tell their tag ids under TagsListRole; a row without tags goes to the folder of the
	 * empty tag. Dropping onto a folder or one of its rows hands the source the dropped data
	 * with the folder's tag in "x-velnor/tag".
	 */
	class UTIL_MODELS_API FlatToFoldersProxyModel : public QAbstractItemModel
	{
		Q_OBJECT

		QPointer<QAbstractItemModel> SourceModel_;
		ITagsManager *TagsManager_ = nullptr;
		const FlatTreeItem_ptr Root_;
		QMultiHash<QPersistentModelIndex, FlatTreeItem_ptr> Items_;
	public:
		explicit FlatToFoldersProxyModel (QObject *parent = nullptr);

		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override;
		QModelIndex parent (const QModelIndex& index) const override;
		int rowCount (const QModelIndex& parent = {}) const override;
		int columnCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex& index, int role = Qt::DisplayRole) const override;
		QVariant headerData (int section, Qt::Orientation orient, int role = Qt::DisplayRole) const override;
		QStringList mimeTypes () const override;
		QMimeData* mimeData (const QModelIndexList& indexes) const override;
		bool dropMimeData (const QMimeData *data, Qt::DropAction action,
				int row, int column, const QModelIndex& parent) override;
		Qt::DropActions supportedDropActions () const override;
		Qt::ItemFlags flags (const QModelIndex& index) const override;

		void SetSourceModel (QAbstractItemModel *model);
		QAbstractItemModel* GetSourceModel () const;

		void SetTagsManager (ITagsManager *manager);

		QModelIndex MapToSource (const QModelIndex& index) const;
		QList<QModelIndex> MapFromSource (const QModelIndex& source) const;

		FlatTreeItem_ptr GetFolder (const QString& tag);
		FlatTreeItem_ptr FindFolder (const QString& tag) const;

		void AddForTag (const QString& tag, const QPersistentModelIndex& row);
		void RemoveFromTag (const QString& tag, const QPersistentModelIndex& row);

		void HandleRowInserted (int row);
		void HandleRowRemoved (int row);
		void HandleChanged (const QModelIndex& source);
	private:
		FlatTreeItem* NodeOf (const QModelIndex& index) const;
		QModelIndex FolderIndex (const FlatTreeItem_ptr& folder) const;
		QStringList TagsOf (int row) const;
	private slots:
		void handleDataChanged (const QModelIndex& topLeft, const QModelIndex& bottomRight);
		void handleModelReset ();
		void handleRowsInserted (const QModelIndex& parent, int first, int last);
		void handleRowsAboutToBeRemoved (const QModelIndex& parent, int first, int last);
	};
}
