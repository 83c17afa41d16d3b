/*
 * Owns what the speed dial's page handlers share and starts one handler for each view. HandleView
 * passes the cache, the custom sites and the statistics' pool on to the handler, which then works
 * by itself. Release ends the running tasks and drops the cache.
 */
#include "webspeeddial.h"
#include <QStandardItemModel>
#include "customsitesmanager.h"
#include "imagecache.h"
#include "pendingstatistics.h"
#include "viewhandler.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Mirvast::Tessit
{
	WebSpeedDial::WebSpeedDial (const ICoreProxy_ptr& proxy)
	: Pending_ { std::make_unique<PendingStatistics> () }
	, Sites_ { std::make_unique<CustomSitesManager> () }
	, Cache_ { new ImageCache { proxy } }
	{
	}

	WebSpeedDial::~WebSpeedDial ()
	{
		Release ();
	}

	Util::BaseSettingsManager* WebSpeedDial::GetSettingsManager () const
	{
		return &XmlSettingsManager::Instance ();
	}

	QAbstractItemModel* WebSpeedDial::GetSitesModel () const
	{
		return Sites_->GetModel ();
	}

	void WebSpeedDial::HandleView (QWebView *view, QObject *browserWidget, IProxyObject *proxy)
	{
		// Not stored here, because the handler becomes a child of the view and goes with it.
		new ViewHandler { view, browserWidget, Cache_, Sites_.get (), proxy, Pending_.get () };
	}

	void WebSpeedDial::Release ()
	{
		// A task's end and deletion run code of the pool's owner: wait for both.
		Pending_->WaitForAll ();
		delete Cache_;
		// The null makes a second Release harmless, as when the destructor follows an explicit
		// call.
		Cache_ = nullptr;
	}

	ImageCache* WebSpeedDial::GetImageCache () const
	{
		return Cache_;
	}

	CustomSitesManager* WebSpeedDial::GetCustomSitesManager () const
	{
		return Sites_.get ();
	}

	PendingStatistics* WebSpeedDial::GetPendingStatistics () const
	{
		return Pending_.get ();
	}
}

// C linkage keeps the exported name unmangled, so it can be looked up by this exact text. The
// caller owns the returned object.
extern "C" Q_DECL_EXPORT Velnor::Mirvast::Tessit::SpeedDial* VELNOR_MIRVAST_TESSIT_MAKE_SPEEDDIAL (
		const Velnor::ICoreProxy_ptr& proxy)
{
	return new Velnor::Mirvast::Tessit::WebSpeedDial { proxy };
}
