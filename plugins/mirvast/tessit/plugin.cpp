/*
 * Gives new browser tabs a speed-dial page by handing the work to a SpeedDial object made in a
 * separately loaded library. Init loads that part and builds the settings dialog on its settings
 * manager and sites model. initPlugin stores the browser's proxy, which
 * hookBrowserWidgetInitialized passes on with a new view. Until Init has made the SpeedDial, the
 * hook does nothing and the getters of its parts give null.
 */
#include "plugin.h"
#include <stdexcept>
#include <QIcon>
#include <interfaces/apilevel.h>
#include <interfaces/interfaceids.h>
#include <interfaces/mirvast/iproxyobject.h>
#include <util/sys/librarydir.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "addrlist.h"
#include "speeddial.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Mirvast::Tessit
{
	namespace
	{
		// Throws std::runtime_error with the resolver's message if the function cannot be found.
		// Init does not catch it, so SpeedDial_ then stays null.
		std::unique_ptr<SpeedDial> LoadSpeedDial (const ICoreProxy_ptr& proxy)
		{
			QString error;
			// The cast checks nothing: the function in the part must have exactly the signature of
			// MakeSpeedDial_f.
			const auto make = reinterpret_cast<MakeSpeedDial_f> (Util::ResolveInLibraryDir (VELNOR_PLUGIN_PART,
					MakeSpeedDialName, &error));
			if (!make)
				throw std::runtime_error { "cannot load the speed dial's web part: " + error.toStdString () };
			return std::unique_ptr<SpeedDial> { make (proxy) };
		}
	}

	Plugin::Plugin () = default;

	Plugin::~Plugin ()
	{
		// Drops the plug-in's reference to the dialog while SpeedDial_, which supplied its
		// settings manager and model, still exists.
		XmlSettingsDialog_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("mirvast_tessit", "velnor", "velnor");

		// From a library that outlives this module: the settings cache keeps the list.
		Util::RegisterUrlPairListType (AddrListTypeName);

		SpeedDial_ = LoadSpeedDial (proxy);

		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (SpeedDial_->GetSettingsManager (), "mirvasttessitsettings.xml");
		XmlSettingsDialog_->SetDataSource ("SitesView", SpeedDial_->GetSitesModel ());
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
		// The object itself is kept, so the getters still answer after Release.
		if (SpeedDial_)
			SpeedDial_->Release ();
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
		return SpeedDial_ ? SpeedDial_->GetImageCache () : nullptr;
	}

	CustomSitesManager* Plugin::GetCustomSitesManager () const
	{
		return SpeedDial_ ? SpeedDial_->GetCustomSitesManager () : nullptr;
	}

	PendingStatistics* Plugin::GetPendingStatistics () const
	{
		return SpeedDial_ ? SpeedDial_->GetPendingStatistics () : nullptr;
	}

	void Plugin::initPlugin (QObject *proxy)
	{
		// A null object, or one without the interface, clears a proxy stored earlier; tabs opened
		// from then on get a null proxy.
		BrowserProxy_ = qobject_cast<IProxyObject*> (proxy);
	}

	void Plugin::hookBrowserWidgetInitialized (IHookProxy_ptr, QWebView *view, QObject *browserWidget)
	{
		if (SpeedDial_)
			SpeedDial_->HandleView (view, browserWidget, BrowserProxy_);
	}
}
