/*
 * Handles a "spinboxrange" item, two whole numbers edited in one RangeWidget. In the item the
 * range is the text "lower:upper" in "default", as a value it is a two-element list;
 * ResolveValue() and UpdateValue() convert between them.
 */
#include "itemhandlerspinboxrange.h"
#include <util/util/signature.h>
#include <QGridLayout>
#include <QLabel>
#include <QtDebug>
#include <xsd/rangewidget.h>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerSpinboxRange::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "spinboxrange";
	}

	void ItemHandlerSpinboxRange::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		const auto widget = new RangeWidget;
		widget->setObjectName (item.attribute ("property"));
		// Set before SetRange(), since the spin boxes cut values to their limits. A missing
		// attribute counts as 0.
		widget->SetMinimum (item.attribute ("minimum").toInt ());
		widget->SetMaximum (item.attribute ("maximum").toInt ());

		widget->SetRange (value);

		connect (widget,
				SIGNAL (changed ()),
				this,
				SLOT (updatePreferences ()));

		Dialog_->SetTooltip (widget, item);
		MarkEditor (widget, label->text ());

		const auto row = layout->rowCount ();
		layout->addWidget (label, row, 0, Qt::AlignRight);
		layout->addWidget (widget, row, 1);
	}

	QVariant ItemHandlerSpinboxRange::ResolveValue (const QDomElement& item, QVariant value) const
	{
		// A list is returned as it is, whatever its length; RangeWidget::SetRange() ignores one
		// without exactly two elements.
		if (value.isValid () && !value.isNull () && value.canConvert<QVariantList> ())
			return value;

		// "2:10" gives the list [2, 10]; a missing attribute splits into one empty part and so
		// ends in the warning and an invalid value.
		const auto& parts = item.attribute ("default").split (':');
		if (parts.size () != 2)
		{
			qWarning () << "spinboxrange parse error, wrong default value";
			return {};
		}

		return QVariantList { parts.at (0).toInt (), parts.at (1).toInt () };
	}

	void ItemHandlerSpinboxRange::Show (RangeWidget *widget, const QVariant& value) const
	{
		widget->SetRange (value);
	}

	void ItemHandlerSpinboxRange::UpdateValue (QDomElement& item, const QVariant& value) const
	{
		// The reverse of ResolveValue(): [2, 10] is stored as "2:10", and with a wrong length the
		// item stays unchanged.
		const auto& list = value.toStringList ();
		if (list.size () != 2)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "spinboxrange value error, not 2 elems in list"
					<< value;
			return;
		}
		item.setAttribute ("default", list.at (0) + ':' + list.at (1));
	}

	QVariant ItemHandlerSpinboxRange::Read (RangeWidget *widget) const
	{
		return widget->GetRange ();
	}
}
