#pragma once

#include <functional>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Velnor
{
	class IRootWindowsManager;
}

namespace Velnor::Tollamer
{
	/** Holds actions back until the first main window has been shown: a window opened
	 * during start-up would come before it, over the splash screen.
	 *
	 * Without a root windows manager or a first window there is nothing to wait for.
	 */
	class WindowShownGate : public QObject
	{
		QPointer<QWidget> Window_;
		bool Open_ = false;
		QList<std::function<void ()>> Pending_;
	public:
		explicit WindowShownGate (IRootWindowsManager *rootWM, QObject *parent = nullptr);

		bool IsOpen () const;

		/** Runs the action now if the window has been shown, else once it is and the
		 * event loop has finished showing it.
		 */
		void Run (std::function<void ()> action);
	protected:
		bool eventFilter (QObject *watched, QEvent *event) override;
	private:
		void Open ();
	};
}
