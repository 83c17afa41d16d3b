/*
 * Declares one handler template for items that show a model in a view and hold no value, with an
 * alias for the list and for the tree form.
 */
#pragma once

#include <QHash>
#include "itemhandlernovalue.h"

class QAbstractItemModel;
class QListView;
class QTreeView;

namespace Velnor
{
	class ItemHandlerFactory;

	/** A plain view (QListView or QTreeView) of a model that the component supplies as
	 * data source.
	 */
	template<typename View>
	class ItemHandlerView : public ItemHandlerNoValue
	{
		ItemHandlerFactory *Factory_;
		QHash<QString, View*> Views_;
	public:
		explicit ItemHandlerView (ItemHandlerFactory *factory);

		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant&) override;

		void SetDataSource (const QString& property, QAbstractItemModel *model);
	};

	/* The instantiations live in itemhandlerview.cpp, so including files do not build their own. */
	extern template class ItemHandlerView<QListView>;
	extern template class ItemHandlerView<QTreeView>;

	using ItemHandlerListView = ItemHandlerView<QListView>;
	using ItemHandlerTreeView = ItemHandlerView<QTreeView>;
}
