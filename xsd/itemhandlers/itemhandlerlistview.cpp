/*
 * Shows a model in a list view and holds no setting, so the value methods do nothing or return an
 * invalid QVariant. Handle () creates the view without a model and passes it on for registration;
 * the model arrives later through SetDataSource ().
 */
#include "itemhandlerlistview.h"
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <xsd/xmlsettingsdialog.h>
#include "registeredwidgets.h"

namespace Velnor
{
	ItemHandlerListView::ItemHandlerListView (ItemHandlerFactory *factory)
	: Factory_ { factory }
	{
	}

	bool ItemHandlerListView::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "listview";
	}

	void ItemHandlerListView::Handle (const QDomElement& item, QWidget *page)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto view = new QListView { Dialog_ };
		// The lambda captures this, so the handler must outlive every call made through the
		// setter.
		RegisterDataSourceWidget (view, item, Factory_, Views_,
				[this] (const QString& prop, QAbstractItemModel *model) { SetDataSource (prop, model); });

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		MarkEditor (view, label->text ());

		const auto row = layout->rowCount ();
		layout->addWidget (label, row, 0, Qt::AlignLeft);
		// The view takes the row below its label: with rowCount () 4, label in row 4, view in row
		// 5.
		layout->addWidget (view, row + 1, 0);
	}

	QVariant ItemHandlerListView::ResolveValue (const QDomElement&, QVariant) const
	{
		return {};
	}

	void ItemHandlerListView::SetValue (QWidget*, const QVariant&) const
	{
	}

	void ItemHandlerListView::UpdateValue (QDomElement&, const QVariant&) const
	{
	}

	QVariant ItemHandlerListView::GetObjectValue (QObject*) const
	{
		return {};
	}

	void ItemHandlerListView::SetDataSource (const QString& property, QAbstractItemModel *model)
	{
		// Without a view for the property, the model is dropped. setModel () does not take
		// ownership of it.
		if (const auto view = FindRegisteredWidget (Views_, property, Q_FUNC_INFO, "listview for property"))
			view->setModel (model);
	}
}
