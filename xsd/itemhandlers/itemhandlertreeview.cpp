/*
 * Shows a "treeview" item as a label with a QTreeView below it. Handle() registers a setter with
 * the factory under the item's property; when that setter is called, SetDataSource() looks the
 * view up in Views_ and gives it the model. The item has no value, so the value methods do nothing
 * or return an invalid QVariant.
 */
#include "itemhandlertreeview.h"
#include <QGridLayout>
#include <QLabel>
#include <QTreeView>
#include <xsd/xmlsettingsdialog.h>
#include "registeredwidgets.h"

namespace Velnor
{
	ItemHandlerTreeView::ItemHandlerTreeView (ItemHandlerFactory *factory)
	: Factory_ { factory }
	{
	}

	bool ItemHandlerTreeView::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "treeview";
	}

	void ItemHandlerTreeView::Handle (const QDomElement& item, QWidget *page)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto view = new QTreeView { Dialog_ };
		view->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);
		view->setHeaderHidden (item.attribute ("hideHeader") == "true");
		// The setter captures this, so the handler must still exist whenever the factory calls it.
		RegisterDataSourceWidget (view, item, Factory_, Views_,
				[this] (const QString& prop, QAbstractItemModel *model) { SetDataSource (prop, model); });

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		MarkEditor (view, label->text ());

		const auto row = layout->rowCount ();
		layout->addWidget (label, row, 0, Qt::AlignLeft);
		// A column span of -1 reaches to the last column of the grid.
		layout->addWidget (view, row + 1, 0, 1, -1);
	}

	QVariant ItemHandlerTreeView::ResolveValue (const QDomElement&, QVariant) const
	{
		return {};
	}

	void ItemHandlerTreeView::SetValue (QWidget*, const QVariant&) const
	{
	}

	void ItemHandlerTreeView::UpdateValue (QDomElement&, const QVariant&) const
	{
	}

	QVariant ItemHandlerTreeView::GetObjectValue (QObject*) const
	{
		return {};
	}

	void ItemHandlerTreeView::SetDataSource (const QString& property, QAbstractItemModel *model)
	{
		if (const auto view = FindRegisteredWidget (Views_, property, Q_FUNC_INFO, "there is no treeview for property"))
			view->setModel (model);
	}
}
