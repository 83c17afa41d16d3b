/*
 * Joins source models into one tree by mirroring their rows in ModelItem nodes under a single
 * root, and maps indexes both ways between that tree and the sources. Views ask through the usual
 * model calls; sources report through the handle slots, where a row change comes in two halves
 * linked by a list of pending changes. A top-level row's place depends on the rows of the models
 * before it, so an offset separates it from its source row. Subclasses can override the mapping,
 * the slots and the choice of rows.
 */
#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include "modelitem.h"
#include "modelsconfig.h"

namespace Velnor::Util
{
	/** Shows several models as one: the top-level rows of the first model, then those of
	 * the second and so on, each with its own subtree, under one list of headers.
	 *
	 * A model destroyed while merged is dropped with its rows.
	 */
	class UTIL_MODELS_API MergeModel : public QAbstractItemModel
	{
		Q_OBJECT
	public:
		using Models_t = QList<QPointer<QAbstractItemModel>>;
		using iterator = Models_t::iterator;
		using const_iterator = Models_t::const_iterator;
	private:
		mutable bool DefaultAcceptsRow_ = false;
	protected:
		// An entry turns null by itself when its model is destroyed, so a walk over the list has
		// to allow for null.
		Models_t Models_;
	private:
		QStringList Headers_;
		// Owns the whole tree, since parents hold children strongly and children hold parents
		// weakly. The pointer is fixed for the model's lifetime; only the nodes below it change.
		const ModelItem_ptr Root_;

		// Begun insertions and removals until the source's closing signal.
		struct Pending
		{
			// Held strongly, so the node outlives the gap between the two signals.
			ModelItem_ptr Parent_;
			int FirstSlot_ = 0;
			// Merged slot minus source row: behind a model showing 3 rows, source row 0 sits in
			// slot 3, which makes this 3.
			int Offset_ = 0;
		};
		QList<Pending> Insertions_;
		QList<Pending> Removals_;
	public:
		explicit MergeModel (const QStringList& headers, QObject *parent = nullptr);

		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override;
		QModelIndex parent (const QModelIndex& index) const override;
		int rowCount (const QModelIndex& parent = {}) const override;
		int columnCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex& index, int role = Qt::DisplayRole) const override;
		QVariant headerData (int section, Qt::Orientation orient, int role = Qt::DisplayRole) const override;
		QStringList mimeTypes () const override;
		QMimeData* mimeData (const QModelIndexList& indexes) const override;
		Qt::ItemFlags flags (const QModelIndex& index) const override;

		virtual QModelIndex mapFromSource (const QModelIndex& source) const;
		virtual QModelIndex mapToSource (const QModelIndex& proxy) const;
		virtual void setSourceModel (QAbstractItemModel *model);

		void SetHeaders (const QStringList& headers);

		void AddModel (QAbstractItemModel *model);
		void RemoveModel (QAbstractItemModel *model);

		int Size () const;
		QList<QAbstractItemModel*> GetAllModels () const;

		const_iterator FindModel (const QAbstractItemModel *model) const;
		iterator FindModel (const QAbstractItemModel *model);

		int GetStartingRow (const_iterator pos) const;

		const_iterator GetModelForRow (int row, int *startingRow = nullptr) const;
		iterator GetModelForRow (int row, int *startingRow = nullptr);

		int RowCount (QAbstractItemModel *model) const;
	public slots:
		virtual void handleColumnsAboutToBeInserted (const QModelIndex& parent, int first, int last);
		virtual void handleColumnsAboutToBeRemoved (const QModelIndex& parent, int first, int last);
		virtual void handleColumnsInserted (const QModelIndex& parent, int first, int last);
		virtual void handleColumnsRemoved (const QModelIndex& parent, int first, int last);
		virtual void handleDataChanged (const QModelIndex& topLeft, const QModelIndex& bottomRight);
		virtual void handleRowsAboutToBeInserted (const QModelIndex& parent, int first, int last);
		virtual void handleRowsAboutToBeRemoved (const QModelIndex& parent, int first, int last);
		virtual void handleRowsInserted (const QModelIndex& parent, int first, int last);
		virtual void handleRowsRemoved (const QModelIndex& parent, int first, int last);
		virtual void handleModelAboutToBeReset ();
		virtual void handleModelReset ();
	protected:
		virtual bool AcceptsRow (QAbstractItemModel *model, int row) const;
	private:
		QAbstractItemModel* SenderModel () const;
		ModelItem* NodeOf (const QModelIndex& index) const;
		QModelIndex IndexOf (const ModelItem_ptr& node) const;
		ModelItem_ptr FindNode (const QModelIndex& source) const;
		ModelItem_ptr ParentNode (const QModelIndex& sourceParent) const;
		int StartOf (const QAbstractItemModel *model) const;
		// Nodes store plain source indexes, which do not follow moving rows, so those behind a
		// change need theirs rebuilt.
		void RefreshFollowing (const ModelItem_ptr& parent, int fromSlot, QAbstractItemModel *model, int offset);
		void AppendRows (QAbstractItemModel *model, int at);
		void DropRows (QAbstractItemModel *model);
		// Takes a QObject because the model part is already gone when destroyed is emitted: the
		// address can be compared, but no model method may be called.
		void HandleModelDestroyed (QObject *model);
	};
}
