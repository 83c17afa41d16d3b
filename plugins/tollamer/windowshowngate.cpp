/*
 * Queues actions until the main window's first show event, then runs them in the order they came,
 * from a later turn of the event loop.
 */
#include "windowshowngate.h"
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <interfaces/core/irootwindowsmanager.h>

namespace Velnor::Tollamer
{
	WindowShownGate::WindowShownGate (IRootWindowsManager *rootWM, QObject *parent)
	: QObject { parent }
	, Window_ { rootWM ? rootWM->GetMainWindow (0) : nullptr }
	{
		Open_ = !Window_ || Window_->isVisible ();
		if (!Open_)
			Window_->installEventFilter (this);
	}

	bool WindowShownGate::IsOpen () const
	{
		return Open_;
	}

	void WindowShownGate::Run (std::function<void ()> action)
	{
		if (Open_)
			action ();
		else
			Pending_ << std::move (action);
	}

	bool WindowShownGate::eventFilter (QObject *watched, QEvent *event)
	{
		if (watched == Window_ && event->type () == QEvent::Show)
		{
			// One show is enough: a second would schedule Open again.
			Window_->removeEventFilter (this);
			// The show is still under way here, and the core may have more to do after it.
			QTimer::singleShot (0, this, &WindowShownGate::Open);
		}
		return false;
	}

	void WindowShownGate::Open ()
	{
		// Set before the actions run, so an action that itself calls Run is carried out at once
		// instead of being queued.
		Open_ = true;
		const auto pending = std::move (Pending_);
		Pending_.clear ();
		for (const auto& action : pending)
			action ();
	}
}
