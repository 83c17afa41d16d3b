/*
 * Sends literal texts and file ranges to a non-blocking socket, in order. Start() makes an object
 * that nobody stores; Pump() then alternates between emptying Buf_ and passing one large range to
 * sendfile, and calls Gather() for more when the buffer has gone out. When the socket would block,
 * Pump() returns and the callback given to WaitWritable() keeps the object alive. Next_, BufPos_
 * and the moved start of a range record where to resume. Any other return lets go of the object,
 * and its destructor closes the file and the connection.
 */
#include "filesender.h"
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <QDebug>
#include <util/util/signature.h>

namespace Velnor::Fennory
{
	void FileSender::Start (const Connection_ptr& conn, int fd, Pieces_t pieces)
	{
		std::make_shared<FileSender> (conn, fd, std::move (pieces))->Pump ();
	}

	FileSender::FileSender (Connection_ptr conn, int fd, Pieces_t pieces)
	: Conn_ { std::move (conn) }
	, Fd_ { fd }
	, Pieces_ { std::move (pieces) }
	{
	}

	FileSender::~FileSender ()
	{
		if (Fd_ >= 0)
			::close (Fd_);
		Conn_->Close ();
	}

	bool FileSender::Gather ()
	{
		// What this write gathers goes into one buffer of its size; a lone piece is shared.
		qint64 total = 0;
		// This pass only adds up sizes and has to stop at the same piece as the pass below, or the
		// reservation would not match.
		for (int i = Next_; i < Pieces_.size (); ++i)
		{
			const auto& piece = Pieces_.at (i);
			if (!piece.Literal_.isEmpty ())
			{
				total += piece.Literal_.size ();
				continue;
			}
			const auto length = piece.Range_.second - piece.Range_.first + 1;
			if (length <= 0)
				continue;
			if (Fd_ < 0 || length > GatherSize)
				break;
			total += length;
		}
		// A lone literal of 300 bytes gives a total of 300 and is shared; followed by a range of
		// 1000 bytes the total is 1300, so the buffer is reserved and both are copied in.
		const bool reserved = Next_ < Pieces_.size () && total > Pieces_.at (Next_).Literal_.size ();
		if (reserved)
			Buf_.reserve (static_cast<int> (total));

		for (; Next_ < Pieces_.size (); ++Next_)
		{
			auto& piece = Pieces_ [Next_];
			if (!piece.Literal_.isEmpty ())
			{
				if (Buf_.isEmpty () && !reserved)
					Buf_ = piece.Literal_;
				else
					Buf_ += piece.Literal_;
				continue;
			}

			auto& [start, end] = piece.Range_;
			const auto length = end - start + 1;
			if (length <= 0)
				continue;
			// Next_ stays on the large range, which Pump() sends once the buffer is empty.
			if (Fd_ < 0 || length > GatherSize)
				return true;

			const auto old = Buf_.size ();
			Buf_.resize (old + static_cast<int> (length));
			qint64 done = 0;
			while (done < length)
			{
				const auto got = ::pread (Fd_, Buf_.data () + old + done, static_cast<size_t> (length - done), start + done);
				if (got < 0 && errno == EINTR)
					continue;
				if (got <= 0)
				{
					// The file shrank or cannot be read: what was read goes out, then the end.
					Buf_.resize (old + static_cast<int> (done));
					Next_ = Pieces_.size ();
					return false;
				}
				done += got;
			}
		}
		return true;
	}

	void FileSender::Pump ()
	{
		const auto socket = Conn_->GetFd ();
		bool more = true;
		while (true)
		{
			if (BufPos_ >= Buf_.size ())
			{
				// Once one buffer has gone out, a later failed write is not logged.
				HeadSent_ = HeadSent_ || !Buf_.isEmpty ();
				Buf_.clear ();
				BufPos_ = 0;
				if (more)
					more = Gather ();
			}

			if (BufPos_ < Buf_.size ())
			{
				// The close that follows the last write sends it off, with the FIN.
				const auto written = ::send (socket, Buf_.constData () + BufPos_,
						static_cast<size_t> (Buf_.size () - BufPos_), MSG_NOSIGNAL | MSG_MORE);
				if (written > 0)
				{
					BufPos_ += static_cast<int> (written);
					Conn_->NoteProgress ();
					continue;
				}
				if (written < 0 && errno == EINTR)
					continue;
				if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
					return Conn_->WaitWritable ([self = shared_from_this ()] { self->Pump (); });
				if (!HeadSent_)
					qWarning () << VELNOR_FUNC_INFO << "writing the response:" << std::strerror (errno);
				return;
			}

			if (!more || Next_ >= Pieces_.size ())
				return;

			// start is a reference into Pieces_: after 65536 of the bytes 0 to 99999 have gone it
			// is 65536, where the next call goes on.
			auto& [start, end] = Pieces_ [Next_].Range_;
			off_t offset = start;
			const auto sent = ::sendfile (socket, Fd_, &offset,
					static_cast<size_t> (std::min (end - start + 1, ChunkSize)));
			if (sent > 0)
			{
				start += sent;
				Conn_->NoteProgress ();
				if (start > end)
					++Next_;
				continue;
			}
			if (!sent)
				return;			// the file shrank: end here rather than wait for bytes that never come
			if (errno == EINTR)
				continue;
			if (errno == EAGAIN || errno == EWOULDBLOCK)
				return Conn_->WaitWritable ([self = shared_from_this ()] { self->Pump (); });
			return;
		}
	}
}
