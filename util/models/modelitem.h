#pragma once

#include <memory>
#include <QModelIndex>
#include <QVector>
#include "modelsconfig.h"

class QAbstractItemModel;

namespace Velnor::Util
{
	class ModelItem;
	using ModelItem_ptr = std::shared_ptr<ModelItem>;

	/** A node mirroring one source row; slot i of the children mirrors row i below it.
	 *
	 * Children below the top level are made on demand, so slots may be empty and the
	 * children may be fewer than the source's rows. Always held through ModelItem_ptr.
	 */
	class UTIL_MODELS_API ModelItem : public std::enable_shared_from_this<ModelItem>
	{
		std::weak_ptr<ModelItem> Parent_;
		QVector<ModelItem_ptr> Children_;
		QAbstractItemModel *Model_ = nullptr;
		QModelIndex SrcIdx_;
	public:
		ModelItem ();
		ModelItem (QAbstractItemModel *model, const QModelIndex& sourceIndex,
				const std::weak_ptr<ModelItem>& parent);

		ModelItem* EnsureChild (int row);
		void RefreshIndex (int offset);
		ModelItem_ptr FindChild (QModelIndex index) const;

		const QModelIndex& GetIndex () const;
		QAbstractItemModel* GetModel () const;

		ModelItem_ptr GetParent () const;
		QVector<ModelItem_ptr>& GetChildren ();
		const QVector<ModelItem_ptr>& GetChildren () const;
		/** Forgets the source in this node and all below it, keeping the nodes. */
		void Detach ();

		/** The position among the parent's children, -1 without a parent or when absent. */
		int GetRow () const;
	};
}
