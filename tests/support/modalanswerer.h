#pragma once

#include <functional>
#include <memory>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace Velnor::TestSupport
{
	/** The first shown top-level widget of the type, or null: a find () for the answerers. */
	template<typename T>
	T* FindShownTopLevel ()
	{
		for (const auto widget : QApplication::topLevelWidgets ())
			if (const auto found = qobject_cast<T*> (widget); found && found->isVisible ())
				return found;
		return nullptr;
	}

	/** Answers the first widget that find () gives once it is shown: the handler gets it
	 * (from the event loop it runs) and closes it.
	 */
	inline QPointer<QTimer> AnswerNextShown (QWidget* (*find) (), std::function<void (QWidget*)> handler)
	{
		const auto timer = new QTimer;
		timer->setInterval (10);
		QObject::connect (timer,
				&QTimer::timeout,
				[timer, find, handler]
				{
					const auto widget = find ();
					if (!widget || !widget->isVisible ())
						return;
					timer->stop ();
					timer->deleteLater ();
					handler (widget);
				});
		timer->start ();
		return timer;
	}

	/** Answers the next modal dialog once it is shown: the handler gets the dialog (from
	 * the event loop the dialog runs) and closes it.
	 */
	inline QPointer<QTimer> AnswerNextModal (std::function<void (QWidget*)> handler)
	{
		return AnswerNextShown (&QApplication::activeModalWidget, std::move (handler));
	}

	/** Answers the next pop-up (a menu run with exec) once it is shown: the handler gets
	 * the pop-up and closes it.
	 */
	inline QPointer<QTimer> AnswerNextPopup (std::function<void (QWidget*)> handler)
	{
		return AnswerNextShown (&QApplication::activePopupWidget, std::move (handler));
	}

	/** Answers every widget that find () gives while the returned timer lives. */
	inline std::unique_ptr<QTimer> AnswerEveryShown (QWidget* (*find) (), std::function<void (QWidget*)> handler)
	{
		auto timer = std::make_unique<QTimer> ();
		timer->setInterval (10);
		QObject::connect (timer.get (),
				&QTimer::timeout,
				[find, handler]
				{
					const auto widget = find ();
					if (widget && widget->isVisible ())
						handler (widget);
				});
		timer->start ();
		return timer;
	}

	/** Answers every modal dialog shown while the returned timer lives, also
	 * dialogs opened inside others; the handler closes each.
	 */
	inline std::unique_ptr<QTimer> AnswerEveryModal (std::function<void (QWidget*)> handler)
	{
		return AnswerEveryShown (&QApplication::activeModalWidget, std::move (handler));
	}

	/** Answers every pop-up (a menu run with exec) shown while the returned timer lives;
	 * the handler gets the pop-up and closes it.
	 */
	inline std::unique_ptr<QTimer> AnswerEveryPopup (std::function<void (QWidget*)> handler)
	{
		return AnswerEveryShown (&QApplication::activePopupWidget, std::move (handler));
	}
}
