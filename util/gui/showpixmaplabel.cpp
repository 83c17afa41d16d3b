/*
 * Pops up a picture in a label window of its own, shrunk if it would not fit the screen under the
 * requested point. An event filter on the label turns an Escape release or a mouse button release
 * into a close. The label owns the filter and is deleted on close, so both go together.
 */
#include "showpixmaplabel.h"
#include <cmath>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace Velnor::Util
{
	namespace
	{
		class AADisplayEventFilter : public QObject
		{
			QWidget * const Display_;
		public:
			explicit AADisplayEventFilter (QWidget *display)
			: QObject { display }
			, Display_ { display }
			{
			}
		protected:
			bool eventFilter (QObject*, QEvent *event) override
			{
				bool close = false;
				switch (event->type ())
				{
				case QEvent::KeyRelease:
					close = static_cast<QKeyEvent*> (event)->key () == Qt::Key_Escape;
					break;
				case QEvent::MouseButtonRelease:
					close = true;
					break;
				default:
					break;
				}

				if (!close)
					return false;

				// Runs from the event loop, once delivery of this event is over; with Display_ as
				// the context, the call is dropped if the label dies first.
				QTimer::singleShot (0, Display_, &QWidget::close);
				return true;
			}
		};
	}

	QLabel* ShowPixmapLabel (const QPixmap& srcPx, const QPoint& pos)
	{
		auto screen = QGuiApplication::screenAt (pos);
		if (!screen)
			screen = QGuiApplication::primaryScreen ();
		// With no screen at all the empty rectangle makes maxSize empty, which skips the scaling
		// below.
		const auto& available = screen ? screen->availableGeometry () : QRect {};
		const QSize maxSize { static_cast<int> (std::round (available.width () * 0.9)),
				static_cast<int> (std::round (available.height () * 0.9)) };

		auto px = srcPx;
		if (!maxSize.isEmpty () && (px.width () > maxSize.width () || px.height () > maxSize.height ()))
			px = px.scaled (maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

		const auto label = new QLabel;
		label->setWindowFlags (Qt::Tool);
		label->setAttribute (Qt::WA_DeleteOnClose);
		label->setFixedSize (px.size ());
		label->setPixmap (px);
		label->show ();
		label->activateWindow ();
		label->installEventFilter (new AADisplayEventFilter { label });
		label->move (pos);
		return label;
	}
}
