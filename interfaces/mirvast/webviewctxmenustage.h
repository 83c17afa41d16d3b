#pragma once

#include <QMetaType>

namespace Velnor::Mirvast
{
	/** The stages of building a page view's context menu, in order; the
	 * hook runs once at each.
	 */
	enum WebViewCtxMenuStage
	{
		WVSStart,
		WVSAfterLink,
		WVSAfterImage,
		WVSAfterSelectedText,
		WVSAfterFinish
	};
}

Q_DECLARE_METATYPE (Velnor::Mirvast::WebViewCtxMenuStage)
