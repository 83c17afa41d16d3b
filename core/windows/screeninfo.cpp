/*
 * Answers screen queries from QGuiApplication at call time and keeps nothing between calls, so
 * screens added or removed later show up in the next answer.
 */
#include "windows/screeninfo.h"
#include <QGuiApplication>
#include <QScreen>

namespace Velnor
{
	namespace
	{
		class SystemScreenInfo final : public ScreenInfo
		{
		public:
			int GetScreenCount () const override
			{
				return QGuiApplication::screens ().size ();
			}

			bool IsVirtualDesktop () const override
			{
				const auto primary = QGuiApplication::primaryScreen ();
				// The list includes the primary screen itself, so a lone screen gives 1 and false.
				return primary && primary->virtualSiblings ().size () > 1;
			}

			QRect GetScreenGeometry (int screen) const override
			{
				const auto& screens = QGuiApplication::screens ();
				// Bad indexes give a null rectangle.
				return screen >= 0 && screen < screens.size () ? screens.at (screen)->geometry () : QRect {};
			}

			QRect GetAvailableGeometry (int screen) const override
			{
				const auto& screens = QGuiApplication::screens ();
				return screen >= 0 && screen < screens.size () ? screens.at (screen)->availableGeometry () : QRect {};
			}
		};
	}

	std::shared_ptr<ScreenInfo> MakeSystemScreenInfo ()
	{
		return std::make_shared<SystemScreenInfo> ();
	}
}
