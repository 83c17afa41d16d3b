#pragma once

#include <QHBoxLayout>
#include <QWidget>

namespace Velnor
{
	/** Lays out a picker widget: its shown value first, then its button, without margins. */
	inline void LayOutPicker (QWidget *picker, QWidget *value, QWidget *button)
	{
		const auto lay = new QHBoxLayout { picker };
		lay->setContentsMargins (0, 0, 0, 0);
		lay->addWidget (value);
		lay->addWidget (button);
	}
}
