/*
 * Shows "listview" and "treeview" items as a label with a view below it, through one template.
 * ViewItem holds what differs per view class. Handle() creates the view and registers a setter for
 * the item's property with the factory; a call of that setter runs SetDataSource(), which finds
 * the view in Views_ and gives it the model.
 */
#include "itemhandlerview.h"
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <xsd/xmlsettingsdialog.h>
#include "registeredwidgets.h"

namespace Velnor
{
	namespace
	{
		/** What sets the list and the tree view items apart. */
		template<typename View>
		struct ViewItem;

		template<>
		struct ViewItem<QListView>
		{
			static constexpr auto Type = "listview";
			// Spelled out so that the warning names ItemHandlerListView, not the template instance
			// that Q_FUNC_INFO would show.
			static constexpr auto SetDataSourceSignature =
					"void Velnor::ItemHandlerListView::SetDataSource(const QString&, QAbstractItemModel*)";
			static constexpr auto NoView = "listview for property";
			// The view takes the label's column only.
			static constexpr int ColumnSpan = 1;

			static void Setup (QListView*, const QDomElement&)
			{
			}
		};

		template<>
		struct ViewItem<QTreeView>
		{
			static constexpr auto Type = "treeview";
			static constexpr auto SetDataSourceSignature =
					"void Velnor::ItemHandlerTreeView::SetDataSource(const QString&, QAbstractItemModel*)";
			static constexpr auto NoView = "there is no treeview for property";
			// -1 lets the view reach the last column of the grid.
			static constexpr int ColumnSpan = -1;

			static void Setup (QTreeView *view, const QDomElement& item)
			{
				view->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);
				view->setHeaderHidden (item.attribute ("hideHeader") == "true");
			}
		};
	}

	template<typename View>
	ItemHandlerView<View>::ItemHandlerView (ItemHandlerFactory *factory)
	: Factory_ { factory }
	{
	}

	template<typename View>
	bool ItemHandlerView<View>::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == ViewItem<View>::Type;
	}

	template<typename View>
	void ItemHandlerView<View>::Handle (const QDomElement& item, QWidget *page, const QVariant&)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto view = new View { Dialog_ };
		ViewItem<View>::Setup (view, item);
		// The setter captures this, so the handler must outlive its use by the factory. For a
		// repeated property Views_ keeps the last view.
		RegisterDataSourceWidget (view, item, Factory_, Views_,
				[this] (const QString& prop, QAbstractItemModel *model) { SetDataSource (prop, model); });

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		MarkEditor (view, label->text ());

		const auto row = layout->rowCount ();
		layout->addWidget (label, row, 0, Qt::AlignLeft);
		layout->addWidget (view, row + 1, 0, 1, ViewItem<View>::ColumnSpan);
	}

	template<typename View>
	void ItemHandlerView<View>::SetDataSource (const QString& property, QAbstractItemModel *model)
	{
		if (const auto view = FindRegisteredWidget (Views_, property,
				ViewItem<View>::SetDataSourceSignature, ViewItem<View>::NoView))
			view->setModel (model);
	}

	// The member definitions are visible only here, so another view class would need a ViewItem
	// specialisation and an instantiation in this place, matched by an extern declaration in the
	// header.
	template class ItemHandlerView<QListView>;
	template class ItemHandlerView<QTreeView>;
}
