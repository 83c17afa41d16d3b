#include "itemhandlercustomwidget.h"
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerCustomWidget::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "customwidget";
	}

	void ItemHandlerCustomWidget::Handle (const QDomElement& item, QWidget *page, const QVariant&)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto widget = new QWidget { Dialog_ };
		widget->setObjectName (item.attribute ("name"));
		const auto box = new QVBoxLayout { widget };
		box->setContentsMargins (0, 0, 0, 0);
		widget->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);

		const auto row = layout->rowCount ();
		if (item.attribute ("label") == "own")
		{
			layout->setRowStretch (row, 1);
			layout->addWidget (widget, row, 0, 1, -1);
		}
		else
		{
			// Otherwise the placeholder sits in the editor column beside the item's
			// label, so that the component's widget is shown on the page.
			const auto label = new QLabel { Dialog_->GetLabel (item) };
			label->setWordWrap (false);
			layout->addWidget (label, row, 0);
			layout->addWidget (widget, row, 1);
		}
	}
}
