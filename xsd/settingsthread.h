#pragma once

#include <QObject>
#include <QMap>
#include <QList>
#include <QPair>
#include <QMutex>
#include <QVariant>

namespace Velnor
{
namespace Util
{
	class BaseSettingsManager;
}

	/** The worker of the settings thread: collects queued writes and writes them in batches.
	 *
	 * Every batch is written under WriteMutex_, so a flush on another thread waits for the
	 * batch in progress and then writes what is left, keeping the order of the changes.
	 */
	class SettingsThread : public QObject
	{
		Q_OBJECT
	public:
		using Writes_t = QList<QPair<QString, QVariant>>;
		using Pending_t = QMap<Util::BaseSettingsManager*, Writes_t>;
	private:
		QMutex PendingMutex_;
		Pending_t Pending_;

		QMutex WriteMutex_;
	public:
		~SettingsThread () override;

		void QueueWrite (Util::BaseSettingsManager*, const QString&, const QVariant&);

		/** Writes everything queued, on the calling thread. */
		void Flush ();

		/** Writes what is queued for one manager, on the calling thread. */
		void Flush (Util::BaseSettingsManager*);

		/** Drops what is queued for a manager that goes away; returns how many writes. */
		int Forget (Util::BaseSettingsManager*);
	private:
		static void Write (const Pending_t&);
	private slots:
		void saveScheduled ();
	};
}
