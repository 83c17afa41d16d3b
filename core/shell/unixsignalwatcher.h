#pragma once

#include <QObject>

class QSocketNotifier;

namespace Velnor
{
	/** Turns SIGTERM and SIGINT into the signal terminationRequested, delivered in the
	 * thread of the watcher by the event loop (through a self-pipe).
	 */
	class UnixSignalWatcher : public QObject
	{
		Q_OBJECT

		QSocketNotifier *Notifier_ = nullptr;
	public:
		/** Installs the handlers of SIGTERM and SIGINT; first thing in main, so that a
		 * signal during start-up is kept until a watcher reads it. Called again, it does
		 * nothing.
		 */
		static void InstallHandlers ();

		explicit UnixSignalWatcher (QObject *parent = nullptr);
		~UnixSignalWatcher () override;
	private slots:
		void handleReadable ();
	signals:
		void terminationRequested (int signal);
	};
}
