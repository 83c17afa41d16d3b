/*
 * Abstract access point through which a plug-in reaches the core's managers, identifiers and
 * state. The managers come back as raw pointers to types only declared here, so a caller includes
 * the header of each one it uses. Holders share the proxy through ICoreProxy_ptr.
 */
#pragma once

#include <memory>
#include <QString>
#include <QStringList>
#include <QModelIndex>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QNetworkAccessManager;
class QAction;

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
	}

	class IShortcutProxy;
	class IIconThemeManager;
	class IColorThemeManager;
	class IRootWindowsManager;
	class ITagsManager;
	class IPluginsManager;
	class IEntityManager;

	/** The core's services as a plug-in sees them. Every plug-in gets its own
	 * proxy in its first initialisation stage.
	 */
	class ICoreProxy
	{
	public:
		virtual ~ICoreProxy () {}

		virtual QNetworkAccessManager* GetNetworkAccessManager () const = 0;
		virtual IShortcutProxy* GetShortcutProxy () const = 0;
		/* Qt invalidates a plain QModelIndex when its model changes, so use the result at once and
		   don't store it. */
		virtual QModelIndex MapToSource (const QModelIndex& index) const = 0;
		virtual Util::BaseSettingsManager* GetSettingsManager () const = 0;
		virtual IIconThemeManager* GetIconThemeManager () const = 0;
		virtual IColorThemeManager* GetColorThemeManager () const = 0;
		virtual IRootWindowsManager* GetRootWindowsManager () const = 0;
		virtual ITagsManager* GetTagsManager () const = 0;
		virtual QStringList GetSearchCategories () const = 0;
		/* GetID and FreeID are the only non-const services, so a const proxy cannot call them. */
		virtual int GetID () = 0;
		virtual void FreeID (int id) = 0;
		virtual IPluginsManager* GetPluginsManager () const = 0;
		virtual IEntityManager* GetEntityManager () const = 0;
		virtual QString GetVersion () const = 0;
		virtual void UpdateIconset (QAction* action) const = 0;
		virtual bool IsShuttingDown () const = 0;
	};

	using ICoreProxy_ptr = std::shared_ptr<ICoreProxy>;
}

Q_DECLARE_INTERFACE (Velnor::ICoreProxy, VELNOR_IID_ICOREPROXY)
