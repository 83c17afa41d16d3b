#pragma once

#include <memory>
#include "speeddial.h"

namespace Velnor::Mirvast::Tessit
{
	/** The speed dial of the part: the statistics' pool, the snapshot cache and the
	 * custom sites, and a page handler for each new tab's view.
	 */
	class WebSpeedDial : public SpeedDial
	{
		std::unique_ptr<PendingStatistics> Pending_;
		std::unique_ptr<CustomSitesManager> Sites_;
		// Made last: nothing is left behind when it throws.
		ImageCache *Cache_;
	public:
		explicit WebSpeedDial (const ICoreProxy_ptr& proxy);
		~WebSpeedDial () override;

		Util::BaseSettingsManager* GetSettingsManager () const override;
		QAbstractItemModel* GetSitesModel () const override;

		void HandleView (QWebView *view, QObject *browserWidget, IProxyObject *proxy) override;
		void Release () override;

		ImageCache* GetImageCache () const override;
		CustomSitesManager* GetCustomSitesManager () const override;
		PendingStatistics* GetPendingStatistics () const override;
	};
}
