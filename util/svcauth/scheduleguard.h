/*
 * Carries a cleanup callback that runs at most once: moving a guard passes on the callback
 * together with the armed flag, leaving the source with nothing to do.
 */
#pragma once

#include <functional>
#include <utility>

namespace Velnor::Util::SvcAuth
{
	/** Runs its action when destroyed, unless it is unarmed or was moved from.
	 */
	class ScheduleGuard
	{
		std::function<void ()> Action_;
		bool Armed_ = false;
	public:
		ScheduleGuard () = default;

		explicit ScheduleGuard (std::function<void ()> action)
		: Action_ { std::move (action) }
		, Armed_ { true }
		{
		}

		ScheduleGuard (ScheduleGuard&& other) noexcept
		: Action_ { std::move (other.Action_) }
		, Armed_ { std::exchange (other.Armed_, false) }
		{
		}

		ScheduleGuard& operator= (ScheduleGuard&& other) noexcept
		{
			if (this != &other)
			{
				/* The action already held runs before it is replaced, or its cleanup would be
				   lost. */
				Run ();
				Action_ = std::move (other.Action_);
				Armed_ = std::exchange (other.Armed_, false);
			}
			return *this;
		}

		ScheduleGuard (const ScheduleGuard&) = delete;
		ScheduleGuard& operator= (const ScheduleGuard&) = delete;

		~ScheduleGuard ()
		{
			Run ();
		}

		bool IsArmed () const
		{
			return Armed_;
		}
	private:
		void Run ()
		{
			/* The flag drops before the call, so an action that gets back to this guard cannot run
			   twice. */
			if (std::exchange (Armed_, false) && Action_)
				Action_ ();
		}
	};
}
