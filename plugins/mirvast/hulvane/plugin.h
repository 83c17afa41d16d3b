/*
 * Declares the plugin object that owns the night mode's views manager and settings dialog. The
 * host drives it through Init() and Release(), and the two slots are its hooks into page views and
 * their menus. Between those calls GetViewsManager() gives a borrowed pointer, otherwise null.
 */
#pragma once

#include <memory>
#include <QObject>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/mirvast/webviewctxmenustage.h>

class QContextMenuEvent;
class QMenu;
class QWebHitTestResult;
class QWebView;

namespace Velnor::Mirvast::HULVANE
{
	class ViewsManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public IHaveSettings
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Mirvast.HULVANE")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::IHaveSettings)

		std::unique_ptr<ViewsManager> ViewsManager_;
		XmlSettingsDialog_ptr XmlSettingsDialog_;
	public:
		Plugin ();
		/* Defined in the source file, where ViewsManager is a complete type; std::unique_ptr needs
		   that to delete it. */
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

		ViewsManager* GetViewsManager () const;
	public slots:
		void hookBrowserWidgetInitialized (Velnor::IHookProxy_ptr proxy,
				QWebView *view, QObject *browserWidget);
		void hookWebViewContextMenu (Velnor::IHookProxy_ptr proxy, QWebView *view,
				QContextMenuEvent *event, const QWebHitTestResult& hitTestResult,
				QMenu *menu, Velnor::Mirvast::WebViewCtxMenuStage menuBuildStage);
	};
}
