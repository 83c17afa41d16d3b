#pragma once

#include <memory>
#include <QString>
#include <interfaces/core/icoreproxy.h>

class QNetworkAccessManager;

namespace Velnor::TestSupport
{
	class FakePluginsManager;
	class FakeEntityManager;
	class FakeTagsManager;

	/** A core proxy for tests.
	 *
	 * It uses the given plug-ins manager (shared by every proxy of a test,
	 * like the core's) or makes its own, and owns its entity manager. The
	 * managers it has no fake of are null unless a test sets them; the tags
	 * manager is its own in-memory one unless a test sets TagsManager_.
	 */
	class FakeCoreProxy : public ICoreProxy
	{
		std::unique_ptr<FakePluginsManager> OwnPM_;
		FakePluginsManager *PM_;
		std::unique_ptr<FakeEntityManager> EM_;
		std::unique_ptr<FakeTagsManager> TM_;
		mutable std::unique_ptr<QNetworkAccessManager> OwnNAM_;
		QNetworkAccessManager *NAM_ = nullptr;
		int LastID_ = 0;
		bool ShuttingDown_ = false;
	public:
		IShortcutProxy *ShortcutProxy_ = nullptr;
		Util::BaseSettingsManager *SettingsManager_ = nullptr;
		IIconThemeManager *IconThemeManager_ = nullptr;
		IColorThemeManager *ColorThemeManager_ = nullptr;
		IRootWindowsManager *RootWindowsManager_ = nullptr;
		ITagsManager *TagsManager_ = nullptr;

		explicit FakeCoreProxy (FakePluginsManager *pm = nullptr);
		~FakeCoreProxy () override;

		static std::shared_ptr<FakeCoreProxy> Make (FakePluginsManager *pm = nullptr);

		FakePluginsManager* GetFakePluginsManager () const;
		FakeEntityManager* GetFakeEntityManager () const;
		FakeTagsManager* GetFakeTagsManager () const;

		/** Replaces the network access manager the proxy makes on first use.
		 */
		void SetNetworkAccessManager (QNetworkAccessManager *nam);
		void SetShuttingDown (bool shuttingDown);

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
	};

	using FakeCoreProxy_ptr = std::shared_ptr<FakeCoreProxy>;
}
