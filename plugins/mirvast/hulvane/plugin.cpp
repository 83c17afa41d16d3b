/*
 * Connects the night mode to the browser's plugin interfaces. Init() makes the views manager and
 * the settings dialog; from then on one hook hands new page views to the manager and another puts
 * a view's action into its context menu. Release() drops the manager, after which both hooks do
 * nothing.
 */
#include "plugin.h"
#include <QIcon>
#include <QMenu>
#include <QWebView>
#include <interfaces/apilevel.h>
#include <interfaces/interfaceids.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "viewsmanager.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Mirvast::HULVANE
{
	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		XmlSettingsDialog_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr)
	{
		Util::InstallTranslator ("mirvast_hulvane", "velnor", "velnor");

		ViewsManager_ = std::make_unique<ViewsManager> ();

		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (&XmlSettingsManager::Instance (), "mirvasthulvanesettings.xml");
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
		// Views still open keep their effects and actions, which are the views' children; only the
		// tracking of them ends.
		ViewsManager_.reset ();
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Mirvast.HULVANE";
	}

	QString Plugin::GetName () const
	{
		return "Mirvast Hulvane";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Inverts the colors of web pages.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_MIRVAST };
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}

	ViewsManager* Plugin::GetViewsManager () const
	{
		return ViewsManager_.get ();
	}

	void Plugin::hookBrowserWidgetInitialized (IHookProxy_ptr, QWebView *view, QObject*)
	{
		if (ViewsManager_)
			ViewsManager_->AddView (view);
	}

	void Plugin::hookWebViewContextMenu (IHookProxy_ptr, QWebView *view,
			QContextMenuEvent*, const QWebHitTestResult&,
			QMenu *menu, WebViewCtxMenuStage menuBuildStage)
	{
		// The hook runs for several stages of one menu; acting on this one alone adds the action
		// once, after the entries of the earlier stages.
		if (menuBuildStage != WVSAfterFinish || !ViewsManager_)
			return;
		if (const auto action = ViewsManager_->GetAction (view))
			menu->addAction (action);
	}
}
