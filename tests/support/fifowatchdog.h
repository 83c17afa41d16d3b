#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QStringList>

namespace Velnor::TestSupport
{
	/** Unblocks a reader that still waits on one of the FIFOs after a deadline, so that
	 * code that blocks there fails the test rather than hanging it.
	 */
	class FifoWatchdog
	{
		std::mutex Mutex_;
		std::condition_variable Done_;
		bool Stopped_ = false;
		std::atomic_bool Fired_ { false };
		std::thread Thread_;
	public:
		explicit FifoWatchdog (const QStringList& fifos)
		: Thread_ { [this, fifos]
				{
					std::unique_lock<std::mutex> lock { Mutex_ };
					if (Done_.wait_for (lock, std::chrono::seconds { 60 }, [this] { return Stopped_; }))
						return;
					Fired_ = true;
					for (const auto& fifo : fifos)
					{
						const auto fd = ::open (QFile::encodeName (fifo).constData (), O_WRONLY | O_NONBLOCK);
						if (fd != -1)
							::close (fd);
					}
				} }
		{
		}

		~FifoWatchdog ()
		{
			if (Thread_.joinable ())
				Stop ();
		}

		FifoWatchdog (const FifoWatchdog&) = delete;
		FifoWatchdog& operator= (const FifoWatchdog&) = delete;

		/** Whether the deadline passed before Stop (). */
		bool Stop ()
		{
			{
				std::lock_guard<std::mutex> lock { Mutex_ };
				Stopped_ = true;
			}
			Done_.notify_all ();
			Thread_.join ();
			return Fired_;
		}
	};
}
