/*
 * Paints the splash message and a stack of progress bars, passing both kinds of text through
 * OutlinedText. RegisterLoadProcess lists a process, ties its changes to repaints and drops it on
 * destruction; drawContents reads the current values of the listed processes at each paint. The
 * message image is kept in Message_ and made again after messageChanged or with another font,
 * while the bar labels are outlined anew at each paint.
 */
#include "shell/splashscreen.h"
#include <algorithm>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <util/sll/slotclosure.h>
#include "shell/loadprocessbase.h"
#include "shell/outlinedtext.h"

namespace Velnor
{
	namespace
	{
		// A bar's label: in the highlighted text colour over the filled part, in the text
		// colour over the rest.
		void DrawLabel (QPainter& painter, const QStyleOptionProgressBar& option)
		{
			const auto& bar = option.rect;
			// The arithmetic is 64-bit because the range, or progress times width, may not fit an
			// int. With a range of 0 to 4, progress 1 and a width of 400, 1 * 400 / 4 = 100 pixels
			// are filled; an empty or reversed range fills none.
			const auto span = qint64 { option.maximum } - option.minimum;
			const auto done = span > 0 ?
					std::clamp<qint64> ((qint64 { option.progress } - option.minimum) * bar.width () / span, 0, bar.width ()) :
					0;
			const QRect filled { bar.left (), bar.top (), static_cast<int> (done), bar.height () };
			const QRect rest { bar.left () + filled.width (), bar.top (), bar.width () - filled.width (), bar.height () };

			const auto flags = static_cast<int> (option.textAlignment);
			const auto& text = painter.fontMetrics ().boundingRect (bar, flags, option.text);
			const auto drawIn = [&] (const QRect& part, QPalette::ColorRole role)
			{
				// Only the label's box is rendered, not the whole bar, with a pixel to spare for
				// soft edges. A part without any of the text gives an empty area, for which
				// OutlinedText draws nothing.
				const auto& area = part.intersected (text.adjusted (-1, -1, 1, 1));
				const OutlinedText label
				{
					area,
					painter.font (),
					[&] (QPainter& layer)
					{
						layer.setPen (option.palette.color (role));
						// Laid out in the whole bar for both parts, so that the two halves of a
						// letter meet at the boundary; the area does the cutting.
						layer.drawText (bar, flags, option.text);
					}
				};
				label.Draw (painter);
			};
			drawIn (filled, QPalette::HighlightedText);
			drawIn (rest, QPalette::Text);
		}
	}

	SplashScreen::SplashScreen (const QPixmap& pixmap, Qt::WindowFlags flags)
	: QSplashScreen { pixmap, flags }
	{
		// drawContents compares only the font, so a new message has to discard the image here.
		connect (this,
				&QSplashScreen::messageChanged,
				this,
				[this] { Message_.reset (); });
	}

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
				// The process is already being destroyed, so its pointer is compared but not
				// followed. Left in the list, it would be read by the next paint.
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
		const auto& font = painter->font ();
		if (!Message_ || MessageFont_ != font.key ())
		{
			// The qualified call reaches the message painting of the base class; an unqualified
			// one would come back to this override.
			Message_ = OutlinedText { rect (), font, [this] (QPainter& layer) { QSplashScreen::drawContents (&layer); } };
			MessageFont_ = font.key ();
		}
		Message_->Draw (*painter);

		// Bars are stacked in the order of registration, each 1.3 text lines high: a font height
		// of 20 gives bars of 26 pixels at y = 10, 36, 62.
		const int height = static_cast<int> (fontMetrics ().height () * 1.3);
		int y = 10;

		for (const auto process : Processes_)
		{
			QStyleOptionProgressBar option;
			option.initFrom (this);
			option.rect = QRect { 0, y, width (), height };
			y += height;

			// The colours go into each group because the state of the widget decides which one is
			// used. The transparent base and window colours let the picture show through the
			// unfilled part.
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
			option.textAlignment = Qt::AlignCenter;

			// The style draws the bar, the label is drawn here: some styles draw it in one
			// colour over the filled part and the rest alike.
			option.textVisible = false;
			style ()->drawControl (QStyle::CE_ProgressBar, &option, painter, this);
			DrawLabel (*painter, option);
		}
	}
}
