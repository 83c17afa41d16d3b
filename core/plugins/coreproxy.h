/*
 * Declares the proxy that plug-ins hold instead of the core itself. It owns none of the managers
 * it returns; they stay the core's.
 */
#pragma once

#include <QObject>
#include <interfaces/core/icoreproxy.h>

namespace Velnor
{
	/** A plug-in's view of the core: forwards to the core's managers at the
	 * moment of each call.
	 */
	class CoreProxy : public QObject
					, public ICoreProxy
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ICoreProxy)

		int Pool_ = 0;
	public:
		/* Needs no core yet: the first forwarded call that uses Core::Instance () does. */
		explicit CoreProxy (QObject *parent = nullptr);

		QNetworkAccessManager* GetNetworkAccessManager () const override;
		IShortcutProxy* GetShortcutProxy () const override;
		QModelIndex MapToSource (const QModelIndex& index) const override;
		Util::BaseSettingsManager* GetSettingsManager () const override;
		IIconThemeManager* GetIconThemeManager () const override;
		IColorThemeManager* GetColorThemeManager () const override;
		IRootWindowsManager* GetRootWindowsManager () const override;
		ITagsManager* GetTagsManager () const override;
		QStringList GetSearchCategories () const override;
		/* IDs are unique within one proxy object, since each has its own counter. Users who must
		   not collide have to share the proxy. */
		int GetID () override;
		void FreeID (int id) override;
		IPluginsManager* GetPluginsManager () const override;
		IEntityManager* GetEntityManager () const override;
		QString GetVersion () const override;
		void UpdateIconset (QAction *action) const override;
		bool IsShuttingDown () const override;
	};
}
