#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace Velnor::Fennory
{
	class Connection;

	/** The open connections of one server, at most a given number of them.
	 *
	 * A connection takes a slot when it is accepted and gives it back when it closes. At the
	 * cap, the connection that has waited longest for its client (for the rest of a request
	 * head, or to take more of an answer) is closed to make room, so that clients that never
	 * read or never finish a request keep nobody out. A new connection is refused only when
	 * none of the open ones waits for its client.
	 *
	 * Shared by the workers; the connection closed to make room is closed by its own worker.
	 */
	class ConnectionSlots : public std::enable_shared_from_this<ConnectionSlots>
	{
		struct Slot;
		using Slots_t = std::list<std::shared_ptr<Slot>>;

		struct Slot
		{
			std::weak_ptr<Connection> Conn_;
			Slots_t::iterator Pos_;
			bool Listed_ = true;
		};

		const int Max_;
		mutable std::mutex Mutex_;
		Slots_t Slots_;
	public:
		explicit ConnectionSlots (int max);

		/** A slot for the connection, null when there is no room. Dropping the slot gives it
		 * back.
		 */
		std::shared_ptr<void> Take (const std::shared_ptr<Connection>& conn);

		/** The connections that hold a slot. */
		int GetOpen () const;
	private:
		void Unlist (Slot& slot);
		std::shared_ptr<Connection> UnlistStalledLongest (std::vector<std::shared_ptr<Connection>>& seen);
	};
}
