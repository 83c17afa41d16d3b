#pragma once

#include <functional>
#include <QImage>
#include <QPoint>

class QFont;
class QPainter;
class QRect;

namespace Velnor
{
	/** Text with an outline of the colour that stands out from it (dark around light
	 * text, light around dark text), so that it stays readable over any picture.
	 */
	class OutlinedText
	{
		QImage Image_;
		QPoint Origin_;
	public:
		OutlinedText () = default;

		/** What draw paints inside area with the given font, outlined. */
		OutlinedText (const QRect& area, const QFont& font, const std::function<void (QPainter&)>& draw);

		void Draw (QPainter& painter) const;
	};
}
