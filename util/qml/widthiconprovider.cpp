#include "widthiconprovider.h"
#include <cmath>
#include <limits>

namespace Velnor::Util
{
	namespace
	{
		const QSize DefaultSize { 32, 32 };

		// Takes a trailing size element off the path.
		QSize TakeSize (QStringList& path)
		{
			bool ok = false;
			const auto side = path.last ().toDouble (&ok);
			if (!ok)
				return DefaultSize;

			path.removeLast ();
			// Out of int's range (or not finite) is no size, not undefined behaviour.
			if (!std::isfinite (side) || side < 1 || side >= std::numeric_limits<int>::max ())
				return DefaultSize;

			const auto intSide = static_cast<int> (side);
			return { intSide, intSide };
		}
	}

	WidthIconProvider::WidthIconProvider ()
	: QQuickImageProvider { Pixmap }
	{
	}

	QPixmap WidthIconProvider::requestPixmap (const QString& id, QSize *size, const QSize& requestedSize)
	{
		auto path = id.split ('/', Qt::SkipEmptyParts);
		if (path.isEmpty ())
			return {};

		const auto& target = requestedSize.width () > 0 ?
				requestedSize :
				TakeSize (path);

		const auto& icon = GetIcon (path);
		if (size)
			*size = icon.actualSize (target, QIcon::Normal, QIcon::Off);
		return icon.pixmap (target, QIcon::Normal, QIcon::Off);
	}
}
