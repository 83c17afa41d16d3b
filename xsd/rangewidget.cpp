/*
 * Edits a range in two spin boxes that limit each other: the lower value becomes the minimum of
 * Upper_ and the upper value the maximum of Lower_. The change slots keep this up while the user
 * edits, and changed() tells the outside.
 */
#include "rangewidget.h"
#include <QHBoxLayout>
#include <QSpinBox>

namespace Velnor
{
	RangeWidget::RangeWidget (QWidget *parent)
	: QWidget { parent }
	, Lower_ { new QSpinBox { this } }
	, Upper_ { new QSpinBox { this } }
	{
		const auto lay = new QHBoxLayout { this };
		lay->setContentsMargins (0, 0, 0, 0);
		lay->addWidget (Lower_);
		lay->addWidget (Upper_);
		lay->addStretch (1);

		connect (Lower_,
				qOverload<int> (&QSpinBox::valueChanged),
				this,
				&RangeWidget::lowerChanged);
		connect (Upper_,
				qOverload<int> (&QSpinBox::valueChanged),
				this,
				&RangeWidget::upperChanged);
		// Connected after the slots above, so the limits are already adjusted when changed() goes
		// out.
		connect (Lower_,
				qOverload<int> (&QSpinBox::valueChanged),
				this,
				&RangeWidget::changed);
		connect (Upper_,
				qOverload<int> (&QSpinBox::valueChanged),
				this,
				&RangeWidget::changed);
	}

	void RangeWidget::SetMinimum (int min)
	{
		Lower_->setMinimum (min);
		Upper_->setMinimum (min);
	}

	void RangeWidget::SetMaximum (int max)
	{
		Lower_->setMaximum (max);
		Upper_->setMaximum (max);
	}

	void RangeWidget::SetLower (int val)
	{
		Lower_->setValue (val);
		Upper_->setMinimum (val);
	}

	void RangeWidget::SetUpper (int val)
	{
		Upper_->setValue (val);
		Lower_->setMaximum (val);
	}

	void RangeWidget::SetRange (const QVariant& value)
	{
		if (!value.canConvert<QVariantList> ())
			return;

		const auto& list = value.toList ();
		if (list.size () != 2)
			return;

		// On a fresh widget [3, 8] leaves Lower_ at 3 with a maximum of 8 and Upper_ at 8 with a
		// minimum of 3. changed() may go out more than once on the way.
		const auto lower = list.at (0).toInt ();
		Lower_->setValue (lower);
		Upper_->setMinimum (lower);
		const auto upper = list.at (1).toInt ();
		Upper_->setValue (upper);
		Lower_->setMaximum (upper);
	}

	QVariant RangeWidget::GetRange () const
	{
		return QVariantList { Lower_->value (), Upper_->value () };
	}

	void RangeWidget::lowerChanged (int val)
	{
		Upper_->setMinimum (val);
	}

	void RangeWidget::upperChanged (int val)
	{
		Lower_->setMaximum (val);
	}
}
