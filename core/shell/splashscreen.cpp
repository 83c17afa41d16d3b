#include "shell/splashscreen.h"
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <util/sll/slotclosure.h>
#include "shell/loadprocessbase.h"

namespace Velnor
{
	void SplashScreen::RegisterLoadProcess (LoadProcessBase *process)
	{
		Processes_ << process;
		update ();

		// Progress is drawn with the next message or the next pass of the event loop.
		connect (process,
				&LoadProcessBase::changed,
				this,
				qOverload<> (&QWidget::update));

		new Util::SlotClosure<Util::DeleteLaterPolicy>
		{
			[this, process]
			{
				Processes_.removeAll (process);
				update ();
			},
			process,
			SIGNAL (destroyed (QObject*)),
			this
		};
	}

	void SplashScreen::drawContents (QPainter *painter)
	{
		QSplashScreen::drawContents (painter);

		const int height = static_cast<int> (fontMetrics ().height () * 1.3);
		int y = 10;

		for (const auto process : Processes_)
		{
			QStyleOptionProgressBar option;
			option.initFrom (this);
			option.rect = QRect { 0, y, width (), height };
			y += height;

			for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
			{
				option.palette.setColor (group, QPalette::Base, Qt::transparent);
				option.palette.setColor (group, QPalette::Window, Qt::transparent);
				option.palette.setColor (group, QPalette::Highlight, QColor { "#FF3B00" });
				option.palette.setColor (group, QPalette::Text, QColor { "#FF3B00" });
				option.palette.setColor (group, QPalette::HighlightedText, QColor { "#1B181F" });
			}

			option.minimum = process->GetMin ();
			option.maximum = process->GetMax ();
			option.progress = process->GetValue ();
			option.text = process->GetTitle () + ' ' +
					QSplashScreen::tr ("(%1 of %2)")
						.arg (process->GetValue ())
						.arg (process->GetMax ());
			option.textVisible = true;
			option.textAlignment = Qt::AlignCenter;

			style ()->drawControl (QStyle::CE_ProgressBar, &option, painter, this);
		}
	}
}
