/*
 * Serves one accepted client: reads the request head into a fixed buffer, hands it to
 * RequestHandler and offers that handler waits for a writable socket. Reading starts with plain
 * recv calls, and the asio socket and timer are created at the first wait. One timer serves both
 * phases, first as a limit for the head, then as a limit for stalled writing. Pending handlers
 * hold a shared pointer to the connection, so it must be owned by one before Start is called.
 */
#include "connection.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/asio/post.hpp>
#include <QByteArray>
#include "requesthandler.h"

namespace Velnor::Fennory
{
	Connection::Connection (boost::asio::io_context& io, int fd, boost::asio::ip::tcp protocol, const QString& home,
			IconResolver *resolver, TrManager *trManager, const ConnectionLimits& limits)
	: Io_ { io }
	, Fd_ { fd }
	, Protocol_ { protocol }
	, Home_ { home }
	, IconResolver_ { resolver }
	, TrManager_ { trManager }
	, Limits_ { limits }
	{
	}

	Connection::~Connection ()
	{
		// Once assigned, the socket object closes the descriptor itself.
		if (!Closed_ && !Socket_)
			::close (Fd_);
	}

	// The slot is held until Close or destruction. Reading begins at once, so the request may
	// already be handled when this returns.
	void Connection::Start (std::shared_ptr<void> slot)
	{
		Slot_ = std::move (slot);
		ReadHead ();
	}

	// Gives NotWaiting unless a wait is pending; a read wait counts from acceptance, a write wait
	// from the last progress.
	Connection::TimePoint_t Connection::GetWaitingSince () const
	{
		return WaitingSince_;
	}

	void Connection::CloseSoon ()
	{
		// Posted, so that Close runs as a handler of Io_ and not inside the caller; the captured
		// pointer keeps the connection alive until then.
		boost::asio::post (Io_, [self = shared_from_this ()] { self->Close (); });
	}

	int Connection::GetFd () const
	{
		return Fd_;
	}

	const QString& Connection::GetHome () const
	{
		return Home_;
	}

	IconResolver* Connection::GetIconResolver () const
	{
		return IconResolver_;
	}

	TrManager* Connection::GetTrManager () const
	{
		return TrManager_;
	}

	void Connection::ReadHead ()
	{
		static constexpr char End [] = "\r\n\r\n";
		while (true)
		{
			const auto got = ::recv (Fd_, Buf_ + Have_, sizeof (Buf_) - Have_, 0);
			if (got > 0)
			{
				// Steps back 3 bytes, as the end mark may be split between reads: with 100 bytes
				// ending in "\r\n\r", the search resumes at 97 and finds the mark once "\n"
				// arrives.
				const auto from = Buf_ + std::max (0, Have_ - 3);
				Have_ += static_cast<int> (got);
				const auto end = std::search (from, Buf_ + Have_, End, End + 4);
				// The size passed on includes the four bytes of the end mark.
				if (end != Buf_ + Have_)
					return HandleHead (static_cast<int> (end + 4 - Buf_));
				// A head longer than the buffer is answered as a bad request.
				if (Have_ == static_cast<int> (sizeof (Buf_)))
					return HandleHead (0);
				continue;
			}
			if (got < 0 && errno == EINTR)
				continue;
			if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
				return WaitReadable ();
			// The end of the stream or a broken connection: an empty request.
			return HandleHead (0);
		}
	}

	void Connection::HandleHead (int size)
	{
		HeadDone_ = true;
		if (Timer_)
		{
			// A cancelled wait returns early without clearing TimerArmed_, so the flag is reset
			// here; otherwise WaitWritable would not arm the stall limit.
			Timer_->cancel ();
			TimerArmed_ = false;
		}

		// Bytes after the head (a body, a second request) or beyond a full buffer stay unread.
		Unread_ = Have_ == static_cast<int> (sizeof (Buf_)) || (size && Have_ > size);

		// The array refers to Buf_ without copying, so it is valid only while this connection
		// lives; code keeping the data longer needs a copy.
		RequestHandler { shared_from_this () }.HandleRequest (QByteArray::fromRawData (Buf_, size));
	}

	// After success Socket_ owns the descriptor. On failure it is reset, so that Close and the
	// destructor still close Fd_ themselves.
	bool Connection::MakeAsync ()
	{
		if (Socket_)
			return true;

		Socket_.emplace (Io_);
		boost::system::error_code ec;
		Socket_->assign (Protocol_, Fd_, ec);
		if (ec)
		{
			Socket_.reset ();
			return false;
		}
		Timer_.emplace (Io_);
		return true;
	}

	void Connection::WaitReadable ()
	{
		if (!MakeAsync ())
			return Close ();

		// Counted from acceptance and armed once, so a client sending single bytes cannot extend
		// its time.
		if (!TimerArmed_)
			ArmTimer (Accepted_ + Limits_.ReadTimeout_);

		WaitingSince_ = Accepted_.time_since_epoch ().count ();
		Socket_->async_wait (boost::asio::ip::tcp::socket::wait_read,
				[self = shared_from_this ()] (const boost::system::error_code& ec)
				{
					// Cleared before reading on, since ReadHead may start a new wait and set it
					// again.
					self->WaitingSince_ = NotWaiting;
					if (!ec && !self->Closed_)
						self->ReadHead ();
				});
	}

	void Connection::WaitWritable (std::function<void ()> f)
	{
		if (!MakeAsync ())
			return Close ();

		// The stall time starts with the first wait; later ones keep the time set by NoteProgress.
		if (!Writing_)
		{
			Writing_ = true;
			LastProgress_ = Clock_t::now ();
		}
		if (!TimerArmed_)
			ArmTimer (LastProgress_ + Limits_.StallTimeout_);

		WaitingSince_ = LastProgress_.time_since_epoch ().count ();
		Socket_->async_wait (boost::asio::ip::tcp::socket::wait_write,
				[self = shared_from_this (), f = std::move (f)] (const boost::system::error_code& ec)
				{
					self->WaitingSince_ = NotWaiting;
					if (!ec && !self->Closed_)
						f ();
				});
	}

	void Connection::NoteProgress ()
	{
		if (Writing_)
			LastProgress_ = Clock_t::now ();
	}

	void Connection::ArmTimer (Clock_t::time_point when)
	{
		TimerArmed_ = true;
		Timer_->expires_at (when);
		Timer_->async_wait ([self = shared_from_this ()] (const boost::system::error_code& ec)
				{
					if (ec || self->Closed_)
						return;
					self->TimerArmed_ = false;
					self->HandleTimer ();
				});
	}

	// Progress does not move the timer; the deadline is checked when it fires. With a limit of 10
	// s, armed at 0 and progress at 7, it fires at 10, finds the deadline at 17 and is armed again
	// for then.
	void Connection::HandleTimer ()
	{
		if (!HeadDone_)
			return Close ();

		// Reached when an expiry was already queued as the head was completed, which cancel ()
		// cannot stop.
		if (!Writing_)
			return;

		const auto deadline = LastProgress_ + Limits_.StallTimeout_;
		if (Clock_t::now () >= deadline)
			Close ();
		else
			ArmTimer (deadline);
	}

	void Connection::Close ()
	{
		if (Closed_)
			return;
		// Set first, so that handlers still to run see it and do nothing, and a second call
		// returns at once.
		Closed_ = true;
		WaitingSince_ = NotWaiting;

		if (Timer_)
		{
			Timer_->cancel ();
			TimerArmed_ = false;
		}

		// With request bytes left unread, closing alone would reset the connection at once:
		// the answer is sent off first.
		if (Unread_)
			::shutdown (Fd_, SHUT_RDWR);

		// Exactly one side closes the descriptor: a second close could hit an unrelated one that
		// has since got the same number.
		if (Socket_)
		{
			boost::system::error_code ignored;
			Socket_->close (ignored);
		}
		else
			::close (Fd_);

		// The socket is gone: its slot is free for the next client.
		Slot_.reset ();
	}
}
