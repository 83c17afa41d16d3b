#include "itemhandlertreeview.h"
#include <QGridLayout>
#include <QLabel>
#include <QTreeView>
#include <QtDebug>
#include <xsd/xmlsettingsdialog.h>
#include "itemhandlerfactory.h"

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

		const auto& property = item.attribute ("property");
		view->setObjectName (property);
		Factory_->RegisterDataSourceSetter (property,
				[this] (const QString& prop, QAbstractItemModel *model, Util::XmlSettingsDialog*)
				{
					SetDataSource (prop, model);
				});
		Views_ [property] = view;

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		MarkEditor (view, label->text ());

		const auto row = layout->rowCount ();
		layout->addWidget (label, row, 0, Qt::AlignLeft);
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
		const auto view = Views_.value (property);
		if (!view)
		{
			qWarning () << Q_FUNC_INFO
					<< "there is no treeview for property"
					<< property
					<< "not found";
			return;
		}
		view->setModel (model);
	}
}
