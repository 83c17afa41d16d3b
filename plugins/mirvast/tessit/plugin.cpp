#include "plugin.h"
#include <QIcon>
#include <QStandardItemModel>
#include <QWebView>
#include <interfaces/apilevel.h>
#include <interfaces/interfaceids.h>
#include <interfaces/mirvast/iproxyobject.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "addrlist.h"
#include "customsitesmanager.h"
#include "imagecache.h"
#include "pendingstatistics.h"
#include "viewhandler.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Mirvast::Tessit
{
	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		XmlSettingsDialog_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("mirvast_tessit", "velnor", "velnor");

		Cache_ = new ImageCache { proxy };
		Pending_ = std::make_unique<PendingStatistics> ();

		// From a library that outlives this module: the settings cache keeps the list.
		Util::RegisterUrlPairListType (AddrListTypeName);

		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (&XmlSettingsManager::Instance (), "mirvasttessitsettings.xml");

		Sites_ = std::make_unique<CustomSitesManager> ();
		XmlSettingsDialog_->SetDataSource ("SitesView", Sites_->GetModel ());
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
		// The computations' code lies in this library, unloaded next: their tasks must
		// have ended, not just reported their results.
		if (Pending_)
			Pending_->WaitForAll ();
		delete Cache_;
		Cache_ = nullptr;
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Mirvast.Tessit";
	}

	QString Plugin::GetName () const
	{
		return "Mirvast Tessit";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Adds a special speed dial page.");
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

	ImageCache* Plugin::GetImageCache () const
	{
		return Cache_;
	}

	CustomSitesManager* Plugin::GetCustomSitesManager () const
	{
		return Sites_.get ();
	}

	PendingStatistics* Plugin::GetPendingStatistics () const
	{
		return Pending_.get ();
	}

	void Plugin::initPlugin (QObject *proxy)
	{
		BrowserProxy_ = qobject_cast<IProxyObject*> (proxy);
	}

	void Plugin::hookBrowserWidgetInitialized (IHookProxy_ptr, QWebView *view, QObject *browserWidget)
	{
		new ViewHandler { view, browserWidget, Cache_, Sites_.get (), BrowserProxy_, Pending_.get () };
	}
}
