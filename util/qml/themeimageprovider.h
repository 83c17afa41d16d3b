#pragma once

#include <interfaces/core/icoreproxy.h>
#include "widthiconprovider.h"

namespace Velnor::Util
{
	/** Icons of the current icon theme, named by the first path element.
	 */
	class UTIL_QML_API ThemeImageProvider : public WidthIconProvider
	{
		const ICoreProxy_ptr Proxy_;
	public:
		explicit ThemeImageProvider (ICoreProxy_ptr proxy);

		QIcon GetIcon (const QStringList& path) override;
	};
}
