/*
 * Shows a tooltip at the cursor one second after the mouse has entered the item. Entering starts a
 * single-shot timer, leaving stops it, and the timeout shows the text as it is at that moment.
 */
#include "tooltipitem.h"
#include <QCursor>
#include <QToolTip>

namespace Velnor::Util
{
	ToolTipItem::ToolTipItem (QQuickItem *parent)
	: QQuickItem { parent }
	{
		// Items get no hover events by default; without this the timer would never start.
		setAcceptHoverEvents (true);

		ShowTimer_.setSingleShot (true);
		// A coarse timer may fire up to 5% early; the tip waits the whole second.
		ShowTimer_.setTimerType (Qt::PreciseTimer);
		connect (&ShowTimer_,
				&QTimer::timeout,
				this,
				&ToolTipItem::showToolTip);
	}

	void ToolTipItem::SetText (const QString& text)
	{
		// Setting an equal text emits nothing, which keeps bindings from re-evaluating needlessly.
		if (Text_ == text)
			return;

		Text_ = text;
		emit textChanged ();
	}

	QString ToolTipItem::GetText () const
	{
		return Text_;
	}

	bool ToolTipItem::ContainsMouse () const
	{
		return ContainsMouse_;
	}

	void ToolTipItem::ShowToolTip (const QString& text) const
	{
		QToolTip::showText (QCursor::pos (), text);
	}

	void ToolTipItem::hoverEnterEvent (QHoverEvent *event)
	{
		ShowTimer_.start (1000);
		// Changed before the signal, so that its handlers read the new state.
		ContainsMouse_ = true;
		emit containsMouseChanged ();

		QQuickItem::hoverEnterEvent (event);
	}

	void ToolTipItem::hoverLeaveEvent (QHoverEvent *event)
	{
		ShowTimer_.stop ();
		ContainsMouse_ = false;
		emit containsMouseChanged ();

		QQuickItem::hoverLeaveEvent (event);
	}

	void ToolTipItem::showToolTip ()
	{
		ShowToolTip (Text_);
	}
}
