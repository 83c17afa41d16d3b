#pragma once

#include <memory>
#include <QRect>

namespace Velnor
{
	/** What the windows need to know of the screens. */
	class ScreenInfo
	{
	public:
		virtual ~ScreenInfo () = default;

		virtual int GetScreenCount () const = 0;
		virtual bool IsVirtualDesktop () const = 0;
		virtual QRect GetScreenGeometry (int screen) const = 0;
		virtual QRect GetAvailableGeometry (int screen) const = 0;
	};

	/** The screens as the windowing system reports them. */
	std::shared_ptr<ScreenInfo> MakeSystemScreenInfo ();
}
