#include "connectionslots.h"
#include "connection.h"

namespace Velnor::Fennory
{
	ConnectionSlots::ConnectionSlots (int max)
	: Max_ { max }
	{
	}

	std::shared_ptr<void> ConnectionSlots::Take (const std::shared_ptr<Connection>& conn)
	{
		// Released after the lock: the last of them may end a connection, which gives its
		// slot back.
		std::vector<std::shared_ptr<Connection>> seen;
		std::shared_ptr<Connection> stalled;
		auto slot = std::make_shared<Slot> ();
		slot->Conn_ = conn;
		{
			std::lock_guard<std::mutex> guard { Mutex_ };
			if (static_cast<int> (Slots_.size ()) >= Max_)
			{
				stalled = UnlistStalledLongest (seen);
				if (!stalled && static_cast<int> (Slots_.size ()) >= Max_)
					return {};
			}
			slot->Pos_ = Slots_.insert (Slots_.end (), slot);
		}

		if (stalled)
			stalled->CloseSoon ();

		return std::shared_ptr<void>
		{
			slot.get (),
			[self = shared_from_this (), slot] (void*)
			{
				std::lock_guard<std::mutex> guard { self->Mutex_ };
				self->Unlist (*slot);
			}
		};
	}

	int ConnectionSlots::GetOpen () const
	{
		std::lock_guard<std::mutex> guard { Mutex_ };
		return static_cast<int> (Slots_.size ());
	}

	void ConnectionSlots::Unlist (Slot& slot)
	{
		if (!slot.Listed_)
			return;
		slot.Listed_ = false;
		Slots_.erase (slot.Pos_);
	}

	std::shared_ptr<Connection> ConnectionSlots::UnlistStalledLongest (std::vector<std::shared_ptr<Connection>>& seen)
	{
		std::shared_ptr<Slot> longest;
		auto since = Connection::NotWaiting;
		for (auto pos = Slots_.begin (); pos != Slots_.end (); )
		{
			const auto slot = *pos++;
			auto conn = slot->Conn_.lock ();
			// Going already: its slot is as good as free.
			if (!conn)
			{
				Unlist (*slot);
				continue;
			}

			const auto waiting = conn->GetWaitingSince ();
			seen.push_back (std::move (conn));
			if (waiting < since)
			{
				since = waiting;
				longest = slot;
			}
		}

		// Room made by connections that were going already, or none waits.
		if (static_cast<int> (Slots_.size ()) < Max_ || !longest)
			return {};

		Unlist (*longest);
		return longest->Conn_.lock ();
	}
}
