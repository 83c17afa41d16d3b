/*
 * Stands in for the core proxy while the core is still being made. Each call goes through Get,
 * which makes the real CoreProxy the first time and keeps it. Objects may store this proxy in
 * their constructors, but calls that reach the core have to wait until it exists.
 */
#include "plugins/deferredcoreproxy.h"
#include "plugins/coreproxy.h"

namespace Velnor
{
	DeferredCoreProxy::DeferredCoreProxy () = default;

	DeferredCoreProxy::~DeferredCoreProxy () = default;

	// Const because the const getters use it, hence the mutable pointer. The reference stays valid
	// as long as this object lives.
	CoreProxy& DeferredCoreProxy::Get () const
	{
		if (!Proxy_)
			Proxy_ = std::make_shared<CoreProxy> ();
		return *Proxy_;
	}

	QNetworkAccessManager* DeferredCoreProxy::GetNetworkAccessManager () const
	{
		return Get ().GetNetworkAccessManager ();
	}

	IShortcutProxy* DeferredCoreProxy::GetShortcutProxy () const
	{
		return Get ().GetShortcutProxy ();
	}

	QModelIndex DeferredCoreProxy::MapToSource (const QModelIndex& index) const
	{
		return Get ().MapToSource (index);
	}

	// Works even before the core is complete, as CoreProxy takes the settings manager from a
	// separate singleton.
	Util::BaseSettingsManager* DeferredCoreProxy::GetSettingsManager () const
	{
		return Get ().GetSettingsManager ();
	}

	IIconThemeManager* DeferredCoreProxy::GetIconThemeManager () const
	{
		return Get ().GetIconThemeManager ();
	}

	IColorThemeManager* DeferredCoreProxy::GetColorThemeManager () const
	{
		return Get ().GetColorThemeManager ();
	}

	IRootWindowsManager* DeferredCoreProxy::GetRootWindowsManager () const
	{
		return Get ().GetRootWindowsManager ();
	}

	ITagsManager* DeferredCoreProxy::GetTagsManager () const
	{
		return Get ().GetTagsManager ();
	}

	QStringList DeferredCoreProxy::GetSearchCategories () const
	{
		return Get ().GetSearchCategories ();
	}

	int DeferredCoreProxy::GetID ()
	{
		// The same CoreProxy answers each time, so the numbering goes on from call to call.
		return Get ().GetID ();
	}

	void DeferredCoreProxy::FreeID (int id)
	{
		Get ().FreeID (id);
	}

	IPluginsManager* DeferredCoreProxy::GetPluginsManager () const
	{
		return Get ().GetPluginsManager ();
	}

	IEntityManager* DeferredCoreProxy::GetEntityManager () const
	{
		return Get ().GetEntityManager ();
	}

	QString DeferredCoreProxy::GetVersion () const
	{
		return Get ().GetVersion ();
	}

	void DeferredCoreProxy::UpdateIconset (QAction *action) const
	{
		Get ().UpdateIconset (action);
	}

	bool DeferredCoreProxy::IsShuttingDown () const
	{
		return Get ().IsShuttingDown ();
	}
}
