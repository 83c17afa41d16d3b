/*
 * Declares the handler of "treeview" items, which display a model and store no value.
 */
#pragma once

#include <QHash>
#include "itemhandlerbase.h"

class QAbstractItemModel;
class QTreeView;

namespace Velnor
{
	class ItemHandlerFactory;

	/** A plain tree view of a model that the component supplies as data source.
	 */
	class ItemHandlerTreeView : public ItemHandlerBase
	{
		ItemHandlerFactory *Factory_;
		/* Keyed by the item's property; a later item with the same property replaces the earlier
		   view here. */
		QHash<QString, QTreeView*> Views_;
	public:
		explicit ItemHandlerTreeView (ItemHandlerFactory *factory);

		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;

		/* Leaves the views untouched, with a warning, if property has no view. */
		void SetDataSource (const QString& property, QAbstractItemModel *model);
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	};
}
