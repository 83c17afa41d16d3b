/*
 * Answers requests for core services by looking up Core::Instance () anew each time, so no manager
 * pointer is kept that could go stale. A manager that the core lacks is passed on as null, and
 * callers have to check for it. Only the ID counter is state of its own.
 */
#include "plugins/coreproxy.h"
#include <algorithm>
#include <interfaces/ifinder.h>
#include "core.h"
#include "windows/rootwindowsmanager.h"
#include "entities/entitymanager.h"
#include "network/networkaccessmanager.h"
#include "shell/xmlsettingsmanager.h"
#include "pluginmanager/pluginmanager.h"
#include "tags/tagsmanager.h"
#include "themes/colorthemeengine.h"
#include "themes/iconthemeengine.h"

namespace Velnor
{
	CoreProxy::CoreProxy (QObject *parent)
	: QObject { parent }
	{
	}

	QNetworkAccessManager* CoreProxy::GetNetworkAccessManager () const
	{
		return Core::Instance ().GetNetworkAccessManager ();
	}

	IShortcutProxy* CoreProxy::GetShortcutProxy () const
	{
		return Core::Instance ().GetShortcutProxy ();
	}

	QModelIndex CoreProxy::MapToSource (const QModelIndex& index) const
	{
		return Core::Instance ().MapToSource (index);
	}

	Util::BaseSettingsManager* CoreProxy::GetSettingsManager () const
	{
		// Comes from its own singleton, not from Core, so this call does not need the core.
		return &XmlSettingsManager::Instance ();
	}

	IIconThemeManager* CoreProxy::GetIconThemeManager () const
	{
		return Core::Instance ().GetIconThemeEngine ();
	}

	IColorThemeManager* CoreProxy::GetColorThemeManager () const
	{
		return Core::Instance ().GetColorThemeEngine ();
	}

	IRootWindowsManager* CoreProxy::GetRootWindowsManager () const
	{
		return Core::Instance ().GetRootWindowsManager ();
	}

	ITagsManager* CoreProxy::GetTagsManager () const
	{
		return Core::Instance ().GetTagsManager ();
	}

	QStringList CoreProxy::GetSearchCategories () const
	{
		const auto pm = Core::Instance ().GetPluginManager ();
		if (!pm)
			return {};

		QStringList result;
		// Gathers the categories of all finders, each once: {"b", "a"} and {"a"} give {"a", "b"}
		// after the sort.
		for (const auto finder : pm->GetAllOfInterface<IFinder*> ())
			for (const auto& category : finder->GetCategories ())
				if (!result.contains (category))
					result << category;
		// Makes the result independent of the order of the plug-ins.
		std::sort (result.begin (), result.end ());
		return result;
	}

	int CoreProxy::GetID ()
	{
		// Raised before it is returned, so the first ID is 1.
		return ++Pool_;
	}

	// Does nothing: the counter only goes up, so a freed ID is not handed out again.
	void CoreProxy::FreeID (int)
	{
	}

	IPluginsManager* CoreProxy::GetPluginsManager () const
	{
		return Core::Instance ().GetPluginManager ();
	}

	IEntityManager* CoreProxy::GetEntityManager () const
	{
		return Core::Instance ().GetEntityManager ();
	}

	QString CoreProxy::GetVersion () const
	{
		return VELNOR_VERSION;
	}

	void CoreProxy::UpdateIconset (QAction *action) const
	{
		// The engine takes a list, so the single action is wrapped in one.
		if (const auto engine = Core::Instance ().GetIconThemeEngine ())
			engine->UpdateIconset ({ action });
	}

	bool CoreProxy::IsShuttingDown () const
	{
		return Core::Instance ().IsShuttingDown ();
	}
}
