#pragma once

#include <functional>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace Velnor::Test
{
	/** Waits for the next modal widget and hands it to answer (from the event loop that
	 * the modal dialog runs).
	 */
	inline void AnswerModal (std::function<void (QWidget*)> answer)
	{
		const auto timer = new QTimer;
		timer->setInterval (10);
		QObject::connect (timer,
				&QTimer::timeout,
				[timer, answer]
				{
					const auto modal = QApplication::activeModalWidget ();
					if (!modal)
						return;
					timer->stop ();
					timer->deleteLater ();
					answer (modal);
				});
		timer->start ();
	}
}
