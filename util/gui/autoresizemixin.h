#pragma once

#include <functional>
#include <QObject>
#include <QPoint>
#include <QRect>
#include "guiconfig.h"

class QWidget;
class QWindow;

namespace Velnor::Util
{
	/** Keeps a widget or window fitted into an area around an anchor while it resizes.
	 * A child of what it serves; the area is asked anew at every fit.
	 */
	class UTIL_GUI_API AutoResizeMixin : public QObject
	{
	public:
		using AvailableGeometry_f = std::function<QRect ()>;
	private:
		const QPoint Pos_;
		const std::function<void (QPoint)> Mover_;
		const AvailableGeometry_f AvailableGeometry_;
	public:
		AutoResizeMixin (const QPoint& pos, AvailableGeometry_f geometry, QWidget *widget);
		AutoResizeMixin (const QPoint& pos, AvailableGeometry_f geometry, QWindow *window);

		bool eventFilter (QObject *object, QEvent *event) override;
	private:
		void Refit (const QSize& size);
	};
}
