/*
 * Records a key combination on press and closes the dialog on release. Each press rebuilds
 * PressedCode_ and previews it; the release then accepts it as the captured sequence or, if only
 * modifiers were held, rejects the dialog. The Clear button accepts without touching
 * CapturedSequence_.
 */
#include "shortcuts/keysequencer.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Velnor
{
	namespace
	{
		// The class has no Q_OBJECT, so tr () would look texts up in the context of QDialog.
		QString Tr (const char *text)
		{
			return QCoreApplication::translate ("KeySequencer", text);
		}
	}

	KeySequencer::KeySequencer (const QString& prompt, QWidget *parent)
	: QDialog { parent }
	, DescLabel_ { new QLabel { prompt } }
	, Shortcut_ { new QLabel }
	{
		resize (262, 79);
		setSizePolicy (QSizePolicy::Preferred, QSizePolicy::Minimum);
		setWindowTitle (Tr ("Press key sequence"));

		Shortcut_->setFrameShape (QFrame::StyledPanel);
		Shortcut_->setAlignment (Qt::AlignCenter);
		Shortcut_->setStyleSheet ("background-color: rgb(255, 255, 255);");

		const auto clear = new QPushButton { Tr ("Clear") };
		clear->setObjectName ("pushButton");
		// The button must not take the keys that are to be captured.
		clear->setFocusPolicy (Qt::NoFocus);
		connect (clear,
				&QPushButton::released,
				this,
				&QDialog::accept);

		const auto layout = new QVBoxLayout { this };
		layout->addWidget (DescLabel_);
		layout->addWidget (Shortcut_);
		layout->addWidget (clear);

		// A label takes no focus by default. Key events it does not handle go on to its parent,
		// this dialog.
		DescLabel_->setFocusPolicy (Qt::StrongFocus);
		DescLabel_->setFocus ();
	}

	QKeySequence KeySequencer::GetCapturedSequence () const
	{
		return CapturedSequence_;
	}

	void KeySequencer::keyPressEvent (QKeyEvent *event)
	{
		// The handler of QDialog is not called, so Escape and Return can be captured instead of
		// closing the dialog.
		event->accept ();

		// Built afresh at each press, so the last one counts: Ctrl followed by K gives Qt::CTRL
		// first and Qt::CTRL + Qt::Key_K next.
		PressedCode_ = 0;
		const auto mods = event->modifiers ();
		if (mods & Qt::ControlModifier)
			PressedCode_ += Qt::CTRL;
		if (mods & Qt::AltModifier)
			PressedCode_ += Qt::ALT;
		if (mods & Qt::ShiftModifier)
			PressedCode_ += Qt::SHIFT;
		if (mods & Qt::MetaModifier)
			PressedCode_ += Qt::META;

		const auto key = event->key ();
		// A modifier key adds no key code, which lets the release tell it from a full combination.
		if (key != Qt::Key_Shift && key != Qt::Key_Control &&
				key != Qt::Key_Meta && key != Qt::Key_Alt)
			PressedCode_ += key;

		Shortcut_->setText (QKeySequence { PressedCode_ }.toString (QKeySequence::NativeText));
	}

	void KeySequencer::keyReleaseEvent (QKeyEvent *event)
	{
		event->accept ();

		const int modifiers = Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::META;
		// No bits besides the modifiers means that no other key was pressed. A code of 0, from a
		// release without a press seen here, is rejected too.
		if (!(PressedCode_ & ~modifiers))
		{
			reject ();
			return;
		}

		CapturedSequence_ = QKeySequence { PressedCode_ };
		accept ();
	}
}
