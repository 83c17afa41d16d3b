#pragma once

#include <QColor>
#include <QPushButton>
#include "guiconfig.h"

namespace Velnor::Util
{
	/** A push button that shows a colour and lets the user choose another one. */
	class UTIL_GUI_API ColorButton : public QPushButton
	{
		Q_OBJECT

		QColor Color_;
	public:
		explicit ColorButton (QWidget *parent = nullptr);

		QColor GetColor () const;
		void SetColor (const QColor& color);
	public slots:
		void handleSelector ();
	signals:
		void colorChanged (const QColor& color);
	};
}
