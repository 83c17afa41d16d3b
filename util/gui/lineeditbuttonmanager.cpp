/*
 * Lines up tool buttons at the right end of a line edit. Add widens the edit's right padding by
 * the button's width, so text stays clear of it, and UpdatePos places all buttons again, as it
 * also does after the edit moves or is resized.
 */
#include "lineeditbuttonmanager.h"
#include <stdexcept>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace Velnor::Util
{
	namespace
	{
		int GetFrameWidth (const QLineEdit *edit)
		{
			return edit->style ()->pixelMetric (QStyle::PM_DefaultFrameWidth);
		}
	}

	LineEditButtonManager::LineEditButtonManager (QLineEdit *edit)
	: QObject { edit }
	, Edit_ { edit }
	, FrameWidth_ { GetFrameWidth (edit) }
	, Pad_ { FrameWidth_ + 1 }
	{
		edit->installEventFilter (this);

		// This manager is already a child of the edit and counts itself, so more than one means
		// that another was there before.
		if (edit->findChildren<LineEditButtonManager*> ().size () > 1)
		{
			std::string message { "LineEditButtonManager is already installed on the edit" };
			if (!edit->objectName ().isEmpty ())
				message += " " + edit->objectName ().toStdString ();

			// Leave the edit as it was: only its first manager stays.
			edit->removeEventFilter (this);
			setParent (nullptr);
			throw std::runtime_error { message };
		}
	}

	void LineEditButtonManager::Add (QToolButton *button)
	{
		Buttons_ << button;
		// The padding only grows: with a frame of 2 it starts at 3, and two buttons 16 wide make
		// it 19, then 35.
		Pad_ += button->sizeHint ().width ();
		Edit_->setStyleSheet (QString { "QLineEdit { padding-right: %1px; }" }.arg (Pad_));
		UpdatePos ();
	}

	void LineEditButtonManager::UpdatePos ()
	{
		const auto frame = GetFrameWidth (Edit_);
		const auto& rect = Edit_->rect ();

		// Works from right to left: in an edit 100 wide with a frame of 2, buttons 16 wide land at
		// 81 and 65. Hidden buttons are counted too and keep their place.
		int placed = 0;
		for (const auto button : Buttons_)
		{
			const auto& hint = button->sizeHint ();
			button->move (rect.width () - 1 - frame - hint.width () - placed,
					(rect.height () - hint.height ()) / 2);
			placed += hint.width ();
		}
	}

	bool LineEditButtonManager::eventFilter (QObject *object, QEvent *event)
	{
		if (object == Edit_ &&
				(event->type () == QEvent::Move || event->type () == QEvent::Resize))
			UpdatePos ();
		return false;
	}
}
