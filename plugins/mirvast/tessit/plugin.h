/*
 * Declares the plug-in object that the program and the browser host talk to: the program through
 * the three interfaces, the host through the two slots. It owns the SpeedDial that does the work
 * and shares the settings dialog with its callers.
 */
#pragma once

#include <memory>
#include <QObject>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ihavesettings.h>
#include "speeddial.h"

namespace Velnor::Mirvast::Tessit
{
	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public IHaveSettings
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Mirvast.Tessit")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::IHaveSettings)

		IProxyObject *BrowserProxy_ = nullptr;
		/* Null until Init has loaded the part. Declared before the dialog and so destroyed after
		   it, as the dialog was given the speed dial's settings manager and model. */
		std::unique_ptr<SpeedDial> SpeedDial_;
		XmlSettingsDialog_ptr XmlSettingsDialog_;
	public:
		Plugin ();
		~Plugin () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetPluginClasses () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		ImageCache* GetImageCache () const;
		CustomSitesManager* GetCustomSitesManager () const;
		PendingStatistics* GetPendingStatistics () const;
	public slots:
		/* Has to run before a tab's hook if that tab is to use the history, because the hook hands
		   over the proxy stored at that moment. */
		void initPlugin (QObject *proxy);
		void hookBrowserWidgetInitialized (Velnor::IHookProxy_ptr proxy,
				QWebView *view, QObject *browserWidget);
	};
}
