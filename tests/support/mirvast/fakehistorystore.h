#pragma once

#include <atomic>
#include <QMutex>
#include <QWaitCondition>
#include <interfaces/mirvast/ihistorystore.h>

namespace Velnor::TestSupport
{
	/** A browser history that a test fills; it may be read and filled from any thread.
	 */
	class FakeHistoryStore : public Mirvast::IHistoryStore
	{
		mutable QMutex Lock_;
		Mirvast::History_t Items_;
		std::atomic<int> Loads_ { 0 };
		std::atomic<int> Entered_ { 0 };
		QWaitCondition Opened_;
		bool Blocked_ = false;
	public:
		void SetItems (const Mirvast::History_t& items);
		void Add (const QString& url, const QString& title, const QDateTime& dt);

		/** While blocked, LoadHistory waits (in its thread) until Unblock. */
		void Block ();
		void Unblock ();

		/** How many times LoadHistory has been entered, and has returned. */
		int GetEnteredCount () const;
		int GetLoadCount () const;

		void LoadHistory (Mirvast::History_t& items) override;
	};
}
