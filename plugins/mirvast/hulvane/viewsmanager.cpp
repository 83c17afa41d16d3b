/*
 * Gives page views a night-mode effect and a checkable action that switches it, and looks both up
 * by view. AddView() ties the pair together; a change of the threshold setting is passed on to the
 * effects of all known views. The view owns both objects, so the hashes hold borrowed pointers and
 * drop them when it is destroyed.
 */
#include "viewsmanager.h"
#include <QAction>
#include <QWebView>
#include "inverteffect.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Mirvast::HULVANE
{
	namespace
	{
		int GetThreshold ()
		{
			return XmlSettingsManager::Instance ().Property ("NightModeThreshold", 127).toInt ();
		}
	}

	ViewsManager::ViewsManager ()
	{
		// The slot is given by name, so renaming it means changing this string too.
		XmlSettingsManager::Instance ().RegisterObject ("NightModeThreshold",
				this, "handleThresholdChanged");
	}

	void ViewsManager::AddView (QWebView *view)
	{
		const auto effect = new InvertEffect { view };
		view->setGraphicsEffect (effect);
		View2Effect_ [view] = effect;

		connect (view,
				&QObject::destroyed,
				this,
				&ViewsManager::handleViewDestroyed);

		const auto byDefault = XmlSettingsManager::Instance ()
				.Property ("EnableNightModeByDefault", false).toBool ();
		// A QGraphicsEffect starts enabled, and setChecked (false) on a new action emits no
		// toggled(), so the initial state is set on both.
		effect->setEnabled (byDefault);

		const auto action = new QAction { tr ("Night mode"), view };
		view->addAction (action);
		action->setShortcut (QString { "Ctrl+Shift+I" });
		action->setCheckable (true);
		action->setChecked (byDefault);
		connect (action,
				&QAction::toggled,
				effect,
				&QGraphicsEffect::setEnabled);
		View2Action_ [view] = action;

		effect->SetThreshold (GetThreshold ());
	}

	QAction* ViewsManager::GetAction (QWebView *view) const
	{
		return View2Action_.value (view);
	}

	InvertEffect* ViewsManager::GetEffect (QWebView *view) const
	{
		return View2Effect_.value (view);
	}

	int ViewsManager::GetViewCount () const
	{
		return View2Effect_.size ();
	}

	void ViewsManager::handleThresholdChanged ()
	{
		const auto threshold = GetThreshold ();
		for (const auto effect : View2Effect_)
			effect->SetThreshold (threshold);
	}

	void ViewsManager::handleViewDestroyed (QObject *view)
	{
		View2Effect_.remove (view);
		View2Action_.remove (view);
	}
}
