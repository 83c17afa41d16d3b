/*
 * Turns a request for a new tab into a plug-in and one of its tab classes, then opens it. A usable
 * "plugin|class" setting decides alone; otherwise a warning is logged and the choice falls to
 * priorities and the current page. Opening goes through the same choice and asks the plug-in for a
 * tab unless an open one could be raised.
 */
#include "windows/defaultnewtab.h"
#include <util/util/signature.h>
#include <QDebug>
#include <QWidget>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/ihavetabs.h>

namespace Velnor
{
	namespace
	{
		const int CurrentTabBonus = 14;

		NewTabChoice ByContext (IPluginsManager *pm, QWidget *current)
		{
			NewTabChoice best;
			// With a strict comparison against 0, classes of priority 0 or less are not picked
			// here, and of equal priorities the first one met stays.
			int bestPriority = 0;
			for (const auto plugin : pm ? pm->GetAllPlugins () : QObjectList {})
			{
				const auto iht = qobject_cast<IHaveTabs*> (plugin);
				if (!iht)
					continue;
				for (const auto& info : iht->GetTabClasses ())
					if ((info.Features_ & OpenOnRequest) && info.Priority_ > bestPriority)
					{
						bestPriority = info.Priority_;
						best = { plugin, info.TabClass_ };
					}
			}

			if (const auto tab = qobject_cast<ITabWidget*> (current))
			{
				const auto& info = tab->GetTabClassInfo ();
				// With a best priority of 50, a current page of priority 36 wins (36 + 14 = 50),
				// while one of 35 loses (49).
				if (info.Priority_ + CurrentTabBonus >= bestPriority)
				{
					const auto owner = tab->GetOwnerPlugin ();
					// An owner without IHaveTabs gives a null plug-in, which makes
					// OpenDefaultNewTab () return false.
					best = { qobject_cast<IHaveTabs*> (owner) ? owner : nullptr, info.TabClass_ };
				}
			}
			return best;
		}

		bool IsSingleInstance (IHaveTabs *iht, const QByteArray& tabClass)
		{
			for (const auto& info : iht->GetTabClasses ())
				if (info.TabClass_ == tabClass)
					return info.Features_ & SingleInstance;
			return false;
		}
	}

	NewTabChoice ChooseDefaultNewTab (const QByteArray& setting, IPluginsManager *pm, QWidget *current)
	{
		if (setting != "contextdependent")
		{
			const auto& parts = setting.split ('|');
			if (parts.size () == 2)
			{
				const auto plugin = pm ? pm->GetPluginByID (parts.at (0)) : nullptr;
				if (qobject_cast<IHaveTabs*> (plugin))
					return { plugin, parts.at (1) };
				qWarning () << VELNOR_FUNC_INFO
						<< "plugin with id"
						<< parts.at (0)
						<< "is not a IMultiTabs";
			}
			else
				qWarning () << VELNOR_FUNC_INFO
						<< "incorrect split"
						<< ("(" + parts.join (", ") + ")").constData ()
						<< setting;
		}

		return ByContext (pm, current);
	}

	bool OpenDefaultNewTab (const QByteArray& setting, IPluginsManager *pm, QWidget *current,
			const RaiseOpenTab_f& raiseOpen)
	{
		const auto& choice = ChooseDefaultNewTab (setting, pm, current);
		const auto iht = qobject_cast<IHaveTabs*> (choice.Plugin_);
		if (!iht)
		{
			qWarning () << VELNOR_FUNC_INFO << "no IHT detected";
			return false;
		}
		// The order matters: raiseOpen acts on the tabs, so it is called only for a
		// single-instance class.
		if (raiseOpen &&
				IsSingleInstance (iht, choice.TabClass_) &&
				raiseOpen (choice.Plugin_, choice.TabClass_))
			return true;
		iht->TabOpenRequested (choice.TabClass_);
		return true;
	}
}
