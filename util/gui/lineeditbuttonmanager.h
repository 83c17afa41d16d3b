#pragma once

#include <QObject>
#include <QList>
#include "guiconfig.h"

class QLineEdit;
class QToolButton;

namespace Velnor::Util
{
	/** Places small tool buttons inside the right end of a line edit.
	 *
	 * The manager is a child of the edit. It reserves room for the buttons with a right
	 * padding in the edit's style sheet (replacing any style sheet the edit had) and
	 * keeps them in place as the edit moves or is resized. The first button added sits
	 * rightmost, each later one to the left of the previous ones. Buttons are never
	 * removed.
	 *
	 * An edit has at most one manager: a second one throws std::runtime_error.
	 */
	class UTIL_GUI_API LineEditButtonManager : public QObject
	{
		Q_OBJECT

		QLineEdit * const Edit_;
		const int FrameWidth_;
		int Pad_;
		QList<QToolButton*> Buttons_;
	public:
		/** @throws std::runtime_error when the edit already has a manager.
		 */
		explicit LineEditButtonManager (QLineEdit *edit);

		/** Adds a button (a child of the edit) to the left of those added before.
		 */
		void Add (QToolButton *button);

		void UpdatePos ();
	protected:
		bool eventFilter (QObject *object, QEvent *event) override;
	};
}
