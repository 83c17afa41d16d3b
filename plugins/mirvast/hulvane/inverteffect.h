#pragma once

#include <QGraphicsEffect>

class QImage;

namespace Velnor::Mirvast::HULVANE
{
	/** Paints its source with inverted colours unless the source is darker than
	 * the threshold already.
	 */
	class InvertEffect : public QGraphicsEffect
	{
		qint32 Threshold_ = 127;
	public:
		explicit InvertEffect (QObject *parent = nullptr);

		int GetThreshold () const;
		void SetThreshold (int threshold);

		/** Inverts the image in place (opaque, ARGB32 unless it was premultiplied)
		 * and returns the weighted mean lightness of the original, 0 to 255. An
		 * empty image gives 0 and stays as it is.
		 */
		static quint64 InvertAndMeasure (QImage& image);

		/** Whether an image of the brightness is drawn inverted. */
		static bool ShouldInvert (quint64 brightness, int threshold);
	protected:
		void draw (QPainter *painter) override;
	};
}
