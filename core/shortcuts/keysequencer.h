/*
 * A dialog that takes the pressed keys as its answer: the caller runs it and reads
 * GetCapturedSequence once it has been accepted.
 */
#pragma once

#include <QDialog>
#include <QKeySequence>

class QLabel;

namespace Velnor
{
	/** Captures one key combination; "Clear" accepts an empty one.
	 */
	class KeySequencer : public QDialog
	{
		QLabel *DescLabel_;
		QLabel *Shortcut_;
		QKeySequence CapturedSequence_;
		/* Key code plus modifier flags of the last press, 0 before the first. */
		int PressedCode_ = 0;
	public:
		KeySequencer (const QString& prompt, QWidget *parent = nullptr);

		QKeySequence GetCapturedSequence () const;
	protected:
		void keyPressEvent (QKeyEvent *event) override;
		void keyReleaseEvent (QKeyEvent *event) override;
	};
}
