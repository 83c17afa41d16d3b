/*
 * Runs a slot of the watched object from a single-shot timer: a Leave event starts it for 800 ms,
 * an Enter event stops it, and Start has no effect while the mouse is inside.
 */
#include "unhoverdeletemixin.h"
#include <QEvent>
#include <QTimer>

namespace Velnor::Util
{
	UnhoverDeleteMixin::UnhoverDeleteMixin (QObject *watched, const char *slot)
	: QObject { watched }
	, Timer_ { new QTimer { this } }
	{
		Timer_->setSingleShot (true);
		connect (Timer_,
				SIGNAL (timeout ()),
				watched,
				slot);
		watched->installEventFilter (this);
	}

	void UnhoverDeleteMixin::Start (int timeout)
	{
		if (!ContainsMouse_)
			Timer_->start (timeout);
	}

	void UnhoverDeleteMixin::Stop ()
	{
		Timer_->stop ();
	}

	void UnhoverDeleteMixin::IgnoreNext ()
	{
		IgnoreNext_ = true;
	}

	bool UnhoverDeleteMixin::eventFilter (QObject*, QEvent *event)
	{
		switch (event->type ())
		{
		case QEvent::Enter:
			// The flag stays set here, so the Leave that follows is skipped too and clears it.
			if (!IgnoreNext_)
			{
				ContainsMouse_ = true;
				Timer_->stop ();
			}
			break;
		case QEvent::Leave:
			if (IgnoreNext_)
			{
				IgnoreNext_ = false;
				break;
			}
			ContainsMouse_ = false;
			Timer_->start (800);
			break;
		default:
			break;
		}
		return false;
	}
}
