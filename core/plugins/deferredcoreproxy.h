#pragma once

#include <interfaces/core/icoreproxy.h>

namespace Velnor
{
	class CoreProxy;

	/** A core proxy for objects made while the core itself is being made:
	 * the real proxy, which needs the core, is made on first use.
	 */
	class DeferredCoreProxy : public ICoreProxy
	{
		mutable std::shared_ptr<CoreProxy> Proxy_;
	public:
		DeferredCoreProxy ();
		~DeferredCoreProxy () override;

		QNetworkAccessManager* GetNetworkAccessManager () const override;
		IShortcutProxy* GetShortcutProxy () const override;
		QModelIndex MapToSource (const QModelIndex& index) const override;
		Util::BaseSettingsManager* GetSettingsManager () const override;
		IIconThemeManager* GetIconThemeManager () const override;
		IColorThemeManager* GetColorThemeManager () const override;
		IRootWindowsManager* GetRootWindowsManager () const override;
		ITagsManager* GetTagsManager () const override;
		QStringList GetSearchCategories () const override;
		int GetID () override;
		void FreeID (int id) override;
		IPluginsManager* GetPluginsManager () const override;
		IEntityManager* GetEntityManager () const override;
		QString GetVersion () const override;
		void UpdateIconset (QAction *action) const override;
		bool IsShuttingDown () const override;
	private:
		CoreProxy& Get () const;
	};
}
