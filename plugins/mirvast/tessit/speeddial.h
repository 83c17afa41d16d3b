#pragma once

#include <interfaces/core/icoreproxy.h>

class QAbstractItemModel;
class QObject;
class QWebView;

namespace Velnor::Util
{
	class BaseSettingsManager;
}

namespace Velnor::Mirvast
{
	class IProxyObject;
}

namespace Velnor::Mirvast::Tessit
{
	class CustomSitesManager;
	class ImageCache;
	class PendingStatistics;

	/** The speed dial's work on web pages: the snapshot cache, the user's sites and the
	 * page of every new tab. It lives in the plug-in's part, which links the web engine and
	 * is loaded only when the plug-in is initialised: the program checks the plug-in's
	 * module at every start, browser or not.
	 */
	class SpeedDial
	{
	public:
		virtual ~SpeedDial () = default;

		virtual Util::BaseSettingsManager* GetSettingsManager () const = 0;
		/** The rows of the settings page's data view "SitesView". */
		virtual QAbstractItemModel* GetSitesModel () const = 0;

		/** Gives a new tab's view the speed-dial page. */
		virtual void HandleView (QWebView *view, QObject *browserWidget, IProxyObject *proxy) = 0;

		/** Waits for the statistics still being collected and drops the cache. */
		virtual void Release () = 0;

		virtual ImageCache* GetImageCache () const = 0;
		virtual CustomSitesManager* GetCustomSitesManager () const = 0;
		virtual PendingStatistics* GetPendingStatistics () const = 0;
	};

	/** The part's function that makes the speed dial; it throws what the cache throws. */
	using MakeSpeedDial_f = SpeedDial* (*) (const ICoreProxy_ptr& proxy);
#define VELNOR_MIRVAST_TESSIT_MAKE_SPEEDDIAL velnor_mirvast_tessit_make_speeddial
	constexpr auto MakeSpeedDialName = QT_STRINGIFY (VELNOR_MIRVAST_TESSIT_MAKE_SPEEDDIAL);
}
