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
		explicit UnixSignalWatcher (QObject *parent = nullptr);
		~UnixSignalWatcher () override;
	private slots:
		void handleReadable ();
	signals:
		void terminationRequested (int signal);
	};
}
