#pragma once

#include <QIcon>
#include <QQuickImageProvider>
#include <QStringList>
#include "qmlconfig.h"

namespace Velnor::Util
{
	/** An image provider that turns an id "name/.../size" into the pixmap of
	 * an icon at that size.
	 *
	 * The id is split at "/". Without a requested width the last element, when
	 * it is a number, gives the side of a square (32 when it is not above 0)
	 * and is dropped; otherwise the side is 32. The remaining elements name the
	 * icon (GetIcon ()).
	 */
	class UTIL_QML_API WidthIconProvider : public QQuickImageProvider
	{
	public:
		WidthIconProvider ();

		QPixmap requestPixmap (const QString& id, QSize *size, const QSize& requestedSize) override;

		virtual QIcon GetIcon (const QStringList& path) = 0;
	};
}
