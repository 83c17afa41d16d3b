#pragma once

#include <QWidget>

class QButtonGroup;
class QRadioButton;

namespace Velnor
{
	/** A column of exclusive radio buttons; the value is the checked button's object name.
	 */
	class RadioGroup : public QWidget
	{
		Q_OBJECT

		QString Value_;
		QButtonGroup *Group_;
	public:
		RadioGroup (QWidget *parent = nullptr);

		void AddButton (QRadioButton *button, bool checked = false);

		QString GetValue () const;

		/** Checks the child radio button named name; logs if there is none.
		 */
		void SetValue (const QString& name);
	private slots:
		void handleToggled (bool);
	signals:
		void valueChanged ();
	};
}
