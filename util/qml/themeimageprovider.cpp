/*
 * Each request asks the proxy's theme manager anew, so no icon is kept here.
 */
#include "themeimageprovider.h"
#include <interfaces/core/iiconthememanager.h>

namespace Velnor::Util
{
	ThemeImageProvider::ThemeImageProvider (ICoreProxy_ptr proxy)
	: Proxy_ { std::move (proxy) }
	{
	}

	QIcon ThemeImageProvider::GetIcon (const QStringList& path)
	{
		// An empty path gives an empty name.
		return Proxy_->GetIconThemeManager ()->GetIcon (path.value (0), {});
	}
}
