/*
 * Renders text once into an image with a contrasting border and replays that image on demand. The
 * constructor lets the callback paint into a transparent layer the size of the area; FindInk then
 * measures the colour and bounds of what was painted, OutlineFor picks the border colour and
 * MakeOutline grows the shape, over which the original glyphs are laid. An empty area, or a layer
 * without a fully opaque pixel, leaves Image_ null, and Draw then paints nothing.
 */
#include "shell/outlinedtext.h"
#include <algorithm>
#include <cmath>
#include <QPainter>

namespace Velnor
{
	namespace
	{
		const QColor Dark { "#1B181F" };
		const QColor Light { "#F2EEE8" };
		const int Radius = 2;

		// Relative luminance of an sRGB colour: the channels are made linear before they are
		// weighted. The weights add up to 1, so black gives 0 and white gives 1.
		double Luminance (const QColor& color)
		{
			const auto linear = [] (double c) { return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4); };
			return 0.2126 * linear (color.redF ()) + 0.7152 * linear (color.greenF ()) + 0.0722 * linear (color.blueF ());
		}

		// Dark around light text, light around dark text.
		QColor OutlineFor (const QColor& text)
		{
			// Compares two contrast ratios, each with 0.05 added to both luminances; a tie goes to
			// Dark. White text (1.0) gives about 1.05 / 0.06 = 17.5 against Dark and 0.91 / 1.05 =
			// 0.87 against Light, so it gets Dark.
			const auto luminance = Luminance (text);
			return (luminance + 0.05) / (Luminance (Dark) + 0.05) >= (Luminance (Light) + 0.05) / (luminance + 0.05) ?
					Dark :
					Light;
		}

		struct Ink
		{
			// The mean colour of the fully covered pixels, invalid when there are none.
			QColor Color_;
			// Where anything is drawn.
			QRect Bounds_;
		};

		Ink FindInk (const QImage& layer)
		{
			qint64 red = 0, green = 0, blue = 0, count = 0;
			// The box starts inside out, so the first drawn pixel sets all four edges.
			int left = layer.width (), right = -1, top = layer.height (), bottom = -1;
			for (int y = 0; y < layer.height (); ++y)
			{
				const auto line = reinterpret_cast<const QRgb*> (layer.constScanLine (y));
				for (int x = 0; x < layer.width (); ++x)
				{
					const auto alpha = qAlpha (line [x]);
					if (!alpha)
						continue;

					left = std::min (left, x);
					right = std::max (right, x);
					top = std::min (top, y);
					bottom = std::max (bottom, y);
					// Translucent pixels widen the bounds but stay out of the mean: their
					// premultiplied channels are scaled down by alpha and would darken it.
					if (alpha == 255)
					{
						red += qRed (line [x]);
						green += qGreen (line [x]);
						blue += qBlue (line [x]);
						++count;
					}
				}
			}
			if (!count)
				return {};
			return { QColor (red / count, green / count, blue / count), QRect { QPoint { left, top }, QPoint { right, bottom } } };
		}

		// The glyphs of a layer, grown by the radius in every direction, in one colour; a
		// pixel that a glyph covers by half or more is covered in full.
		QImage MakeOutline (const QImage& glyphs, const QColor& color)
		{
			// SourceIn keeps the alpha of the copy and replaces its colour, which turns the glyphs
			// into a one-coloured stencil with their soft edges intact.
			auto shape = glyphs;
			{
				QPainter painter { &shape };
				painter.setCompositionMode (QPainter::CompositionMode_SourceIn);
				painter.fillRect (shape.rect (), color);
			}

			QImage outline { glyphs.size () + QSize { 2 * Radius, 2 * Radius }, QImage::Format_ARGB32_Premultiplied };
			outline.fill (Qt::transparent);
			{
				QPainter painter { &outline };
				// Stamps the stencil at 20 offsets: the 5 x 5 square without its corners (4 + 4 =
				// 8 exceeds 5) and without its centre, which the glyphs themselves cover later.
				for (int dx = -Radius; dx <= Radius; ++dx)
					for (int dy = -Radius; dy <= Radius; ++dy)
						if ((dx || dy) && dx * dx + dy * dy <= Radius * Radius + 1)
							painter.drawImage (QPoint { Radius + dx, Radius + dy }, shape);
			}

			for (int y = 0; y < outline.height (); ++y)
			{
				const auto line = reinterpret_cast<QRgb*> (outline.scanLine (y));
				for (int x = 0; x < outline.width (); ++x)
					if (const auto alpha = qAlpha (line [x]))
					{
						// Alpha 100 becomes 200, and 128 or more becomes 255. The channels grow by
						// the same ratio (60 at alpha 100 becomes 120) and are capped at the new
						// alpha, which a premultiplied channel must not exceed.
						const auto full = std::min (255, 2 * alpha);
						const auto scale = [alpha, full] (int c) { return std::min (full, c * full / alpha); };
						line [x] = qRgba (scale (qRed (line [x])), scale (qGreen (line [x])), scale (qBlue (line [x])), full);
					}
			}
			return outline;
		}
	}

	OutlinedText::OutlinedText (const QRect& area, const QFont& font, const std::function<void (QPainter&)>& draw)
	{
		if (area.isEmpty ())
			return;

		QImage layer { area.size (), QImage::Format_ARGB32_Premultiplied };
		layer.fill (Qt::transparent);
		{
			QPainter painter { &layer };
			painter.setFont (font);
			// The callback paints in the coordinates of area; the shift puts its top left corner
			// on pixel (0, 0) of the layer.
			painter.translate (-area.topLeft ());
			draw (painter);
		}

		const auto& ink = FindInk (layer);
		if (!ink.Color_.isValid ())
			return;

		const auto& glyphs = layer.copy (ink.Bounds_);
		Image_ = MakeOutline (glyphs, OutlineFor (ink.Color_));
		QPainter { &Image_ }.drawImage (QPoint { Radius, Radius }, glyphs);
		// Maps the cropped and widened image back to the caller's coordinates: an area at (10, 20)
		// with ink from (3, 4) is drawn at (11, 22).
		Origin_ = area.topLeft () + ink.Bounds_.topLeft () - QPoint { Radius, Radius };
	}

	void OutlinedText::Draw (QPainter& painter) const
	{
		if (!Image_.isNull ())
			painter.drawImage (Origin_, Image_);
	}
}
