#pragma once

#include <QWidget>
#include <QVariant>

class QSpinBox;

namespace Velnor
{
	/** Two linked spin boxes editing a range [lower, upper].
	 */
	class RangeWidget : public QWidget
	{
		Q_OBJECT

		QSpinBox *Lower_;
		QSpinBox *Upper_;
	public:
		RangeWidget (QWidget *parent = nullptr);

		void SetMinimum (int);
		void SetMaximum (int);
		void SetLower (int);
		void SetUpper (int);

		/** Sets both bounds from a two-element list; anything else is ignored.
		 */
		void SetRange (const QVariant&);

		/** A QVariantList of two ints: [lower, upper].
		 */
		QVariant GetRange () const;
	private slots:
		void lowerChanged (int);
		void upperChanged (int);
	signals:
		void changed ();
	};
}
