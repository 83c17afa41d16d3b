/*
 * Queues setting changes per manager and writes them to the managers' stores in batches.
 * QueueWrite () fills Pending_ and schedules saveScheduled () on this object's thread, while both
 * Flush () overloads take the queue's content away and pass it to Write (). WriteMutex_ is taken
 * before PendingMutex_ wherever both are held.
 */
#include "settingsthread.h"
#include "settingsstore.h"
#include <util/util/signature.h>
#include <QSettings>
#include <QtDebug>
#include "basesettingsmanager.h"

namespace Velnor
{
	SettingsThread::~SettingsThread ()
	{
		QMutexLocker locker { &PendingMutex_ };
		if (!Pending_.isEmpty ())
			qWarning () << VELNOR_FUNC_INFO
					<< "there are pending settings to be saved, unfortunately they will be lost :(";
	}

	void SettingsThread::QueueWrite (Util::BaseSettingsManager *manager,
			const QString& name, const QVariant& value)
	{
		QMutexLocker locker { &PendingMutex_ };
		// Only the first write into an empty queue posts a call; later ones join the same batch.
		if (Pending_.isEmpty ())
			QMetaObject::invokeMethod (this, "saveScheduled", Qt::QueuedConnection);
		Pending_ [manager].append ({ name, value });
	}

	void SettingsThread::Flush ()
	{
		QMutexLocker writeLocker { &WriteMutex_ };

		Pending_t pending;
		{
			// Held just for the swap, so QueueWrite () is not blocked while stores are written.
			QMutexLocker locker { &PendingMutex_ };
			std::swap (pending, Pending_);
		}
		Write (pending);
	}

	void SettingsThread::Flush (Util::BaseSettingsManager *manager)
	{
		QMutexLocker writeLocker { &WriteMutex_ };

		Pending_t pending;
		{
			QMutexLocker locker { &PendingMutex_ };
			const auto writes = Pending_.take (manager);
			if (!writes.isEmpty ())
				pending [manager] = writes;
		}
		Write (pending);
	}

	int SettingsThread::Forget (Util::BaseSettingsManager *manager)
	{
		int dropped = 0;
		{
			// Released before WriteMutex_ is taken: holding both in this order could deadlock with
			// Flush ().
			QMutexLocker locker { &PendingMutex_ };
			dropped = Pending_.take (manager).size ();
		}

		// A batch in progress may still be writing this manager: wait for it.
		QMutexLocker writeLocker { &WriteMutex_ };
		return dropped;
	}

	void SettingsThread::Write (const Pending_t& pending)
	{
		for (auto i = pending.begin (), end = pending.end (); i != end; ++i)
		{
			const auto& settings = i.key ()->GetSettings ();
			for (const auto& write : i.value ())
				settings->setValue (write.first, write.second);
			Util::CommitSettings (*settings);
		}
	}

	void SettingsThread::saveScheduled ()
	{
		Flush ();
	}
}
