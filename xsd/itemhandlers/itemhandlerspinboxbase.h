/*
 * Implements number items once for different spin box classes. A subclass supplies the text
 * converter for the limits and step, the "type" it accepts and the change signal; Handle() then
 * builds the labelled box, and Show() and Read() move the number between box and QVariant.
 */
#pragma once

#include <functional>
#include <util/util/signature.h>
#include <QGridLayout>
#include <QLabel>
#include <QtDebug>
#include <xsd/xmlsettingsdialog.h>
#include "itemhandlereditor.h"
#include "itemhandlerstringgetvalue.h"

namespace Velnor
{
	/** The number items: a spin box of WidgetType holding a ValueType. */
	template<typename WidgetType, typename ValueType>
	class ItemHandlerSpinboxBase : public ItemHandlerEditor<WidgetType, ItemHandlerStringGetValue>
	{
	public:
		using Converter_t = std::function<ValueType (QString)>;
	private:
		const Converter_t Converter_;
		const QString ElementType_;
		/* Only the pointer is kept, so the string must outlive the handler, as a SIGNAL() literal
		   does. */
		const char * const ChangedSignal_;
	public:
		ItemHandlerSpinboxBase (Converter_t converter, const QString& elementType, const char *changedSignal)
		: Converter_ { std::move (converter) }
		, ElementType_ { elementType }
		, ChangedSignal_ { changedSignal }
		{
		}

		bool Accepts (const QDomElement& item) const override
		{
			return item.attribute ("type") == ElementType_;
		}

		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override
		{
			const auto layout = qobject_cast<QGridLayout*> (page->layout ());

			/* Dialog_ comes from a base that depends on WidgetType, so it is found only through
			   this->. */
			const auto label = new QLabel { this->Dialog_->GetLabel (item) };
			label->setWordWrap (false);

			const auto box = new WidgetType { this->Dialog_ };
			this->Dialog_->SetTooltip (box, item);
			box->setObjectName (item.attribute ("property"));

			if (item.hasAttribute ("minimum"))
				box->setMinimum (Converter_ (item.attribute ("minimum")));
			if (item.hasAttribute ("maximum"))
				box->setMaximum (Converter_ (item.attribute ("maximum")));
			if (item.hasAttribute ("step"))
				box->setSingleStep (Converter_ (item.attribute ("step")));
			if (item.hasAttribute ("suffix"))
				box->setSuffix (item.attribute ("suffix"));

			/* Texts found here replace the label and the suffix set above, so this must follow
			   them. */
			const auto& texts = this->Dialog_->GetLabelTexts (item);
			if (texts.Label_.first)
				label->setText (texts.Label_.second);
			if (texts.Suffix_.first)
				box->setSuffix (texts.Suffix_.second);
			if (texts.SpecialValue_.first)
				box->setSpecialValueText (texts.SpecialValue_.second);

			/* The limits must be in place first: a QSpinBox starts with 0 to 99, so 300 would be
			   cut to 99 if a "maximum" of 500 were not yet applied. value<ValueType>() also
			   converts text, "25" to 25. */
			box->setValue (value.value<ValueType> ());

			QObject::connect (box,
					ChangedSignal_,
					this,
					SLOT (updatePreferences ()));
			this->MarkEditor (box, label->text ());

			const int row = layout->rowCount ();
			layout->setColumnMinimumWidth (0, 10);
			layout->setColumnStretch (0, 1);
			layout->setColumnStretch (1, 5);
			layout->addWidget (label, row, 0, Qt::AlignRight);
			layout->addWidget (box, row, 1);
		}

		void Show (WidgetType *box, const QVariant& value) const override
		{
			box->setValue (value.value<ValueType> ());
		}
	protected:
		QVariant Read (WidgetType *box) const override
		{
			return box->value ();
		}
	};
}
