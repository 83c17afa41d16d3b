/*
 * Draws a widget's picture with inverted colours when its mean brightness reaches a threshold.
 * draw() fetches the source, has an image of it inverted and measured in one pass, then paints
 * either that image or the untouched source. Threshold_ is the only state, and changing it asks
 * for a repaint.
 */
#include "inverteffect.h"
#include <QImage>
#include <QPainter>

namespace Velnor::Mirvast::HULVANE
{
	InvertEffect::InvertEffect (QObject *parent)
	: QGraphicsEffect { parent }
	{
	}

	int InvertEffect::GetThreshold () const
	{
		return Threshold_;
	}

	void InvertEffect::SetThreshold (int threshold)
	{
		if (threshold == Threshold_)
			return;
		Threshold_ = threshold;
		update ();
	}

	quint64 InvertEffect::InvertAndMeasure (QImage& image)
	{
		// The shifts below read pixels as 0xAARRGGBB words, so other formats are converted first.
		if (image.format () != QImage::Format_ARGB32 &&
				image.format () != QImage::Format_ARGB32_Premultiplied)
			image = image.convertToFormat (QImage::Format_ARGB32);

		const quint64 width = image.width ();
		const quint64 height = image.height ();
		if (!width || !height)
			return 0;

		quint64 r = 0, g = 0, b = 0;
		for (int y = 0; y < image.height (); ++y)
		{
			const auto line = reinterpret_cast<QRgb*> (image.scanLine (y));
			for (int x = 0; x < image.width (); ++x)
			{
				const auto px = line [x];
				r += (px >> 16) & 0xff;
				g += (px >> 8) & 0xff;
				b += px & 0xff;
				line [x] = (~px & 0x00ffffff) | 0xff000000;
			}
		}
		// The weights add up to 32, so the result stays within 0 to 255: grey 200 gives 32 * 200 /
		// 32 = 200.
		return (16 * g + 11 * r + 5 * b) / (32 * width * height);
	}

	bool InvertEffect::ShouldInvert (quint64 brightness, int threshold)
	{
		// Compared as unsigned: a negative threshold is never reached.
		return !(brightness < static_cast<quint64> (threshold));
	}

	void InvertEffect::draw (QPainter *painter)
	{
		QPoint offset;
		const auto& pixmap = sourcePixmap (Qt::LogicalCoordinates, &offset, NoPad);
		// Nothing to draw, and no mean to take.
		if (pixmap.isNull () || pixmap.width () <= 0 || pixmap.height () <= 0)
			return;

		auto image = pixmap.toImage ();
		const auto brightness = InvertAndMeasure (image);
		if (ShouldInvert (brightness, Threshold_))
			painter->drawImage (offset, image);
		else
			painter->drawPixmap (offset, pixmap);
	}
}
