/*
 * Keeps a widget or window where FitRect puts it for its current size: the constructor places it
 * once, the event filter again on every resize.
 */
#include "autoresizemixin.h"
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>
#include "geometry.h"

namespace Velnor::Util
{
	AutoResizeMixin::AutoResizeMixin (const QPoint& pos, AvailableGeometry_f geometry, QWidget *widget)
	: QObject { widget }
	, Pos_ { pos }
	, Mover_ { [widget] (const QPoint& point) { widget->move (point); } }
	, AvailableGeometry_ { std::move (geometry) }
	{
		widget->installEventFilter (this);
		Refit (widget->size ());
	}

	AutoResizeMixin::AutoResizeMixin (const QPoint& pos, AvailableGeometry_f geometry, QWindow *window)
	: QObject { window }
	, Pos_ { pos }
	, Mover_ { [window] (const QPoint& point) { window->setPosition (point); } }
	, AvailableGeometry_ { std::move (geometry) }
	{
		window->installEventFilter (this);
		Refit (window->size ());
	}

	bool AutoResizeMixin::eventFilter (QObject*, QEvent *event)
	{
		if (event->type () == QEvent::Resize)
			Refit (static_cast<QResizeEvent*> (event)->size ());
		// The event is not consumed, so the target still handles its own resize.
		return false;
	}

	void AutoResizeMixin::Refit (const QSize& size)
	{
		// Starts from the original Pos_, not the current position, so shifts do not add up; the
		// available geometry is asked for anew.
		Mover_ (FitRect (Pos_, size, AvailableGeometry_ (), NoOverlap));
	}
}
