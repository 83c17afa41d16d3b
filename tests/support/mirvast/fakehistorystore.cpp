/*
 * Gives out a stored list of visits and can hold a loading thread until another thread unblocks
 * it.
 */
#include "fakehistorystore.h"
#include <QMutexLocker>

namespace Velnor::TestSupport
{
	void FakeHistoryStore::SetItems (const Mirvast::History_t& items)
	{
		QMutexLocker locker { &Lock_ };
		Items_ = items;
	}

	void FakeHistoryStore::Add (const QString& url, const QString& title, const QDateTime& dt)
	{
		QMutexLocker locker { &Lock_ };
		Items_.append ({ title, dt, url });
	}

	void FakeHistoryStore::Block ()
	{
		QMutexLocker locker { &Lock_ };
		Blocked_ = true;
	}

	void FakeHistoryStore::Unblock ()
	{
		QMutexLocker locker { &Lock_ };
		Blocked_ = false;
		Opened_.wakeAll ();
	}

	int FakeHistoryStore::GetEnteredCount () const
	{
		return Entered_;
	}

	int FakeHistoryStore::GetLoadCount () const
	{
		return Loads_;
	}

	void FakeHistoryStore::LoadHistory (Mirvast::History_t& items)
	{
		QMutexLocker locker { &Lock_ };
		// Counted before the wait, so a held first load shows as 1 entered and 0 loaded.
		++Entered_;
		// The wait releases the lock while it sleeps, letting Unblock in.
		while (Blocked_)
			Opened_.wait (&Lock_);
		items += Items_;
		++Loads_;
	}
}
