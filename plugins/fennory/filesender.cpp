#include "filesender.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sendfile.h>
#include <unistd.h>
#include <cerrno>
#include <boost/asio/bind_executor.hpp>
#include <QFile>

namespace Velnor::Fennory
{
	void FileSender::Start (const Connection_ptr& conn, const QString& path, const Pieces_t& pieces)
	{
		// Non-blocking, so that a FIFO put in place after the check cannot hold the worker.
		const int fd = ::open (QFile::encodeName (path).constData (), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		struct stat st {};
		if (fd < 0 || ::fstat (fd, &st) || !S_ISREG (st.st_mode))
		{
			if (fd >= 0)
				::close (fd);
			boost::system::error_code ignored;
			conn->GetSocket ().shutdown (boost::asio::ip::tcp::socket::shutdown_both, ignored);
			return;
		}

		boost::system::error_code ignored;
		conn->GetSocket ().non_blocking (true, ignored);

		std::make_shared<FileSender> (conn, fd, pieces)->Pump ();
	}

	FileSender::FileSender (Connection_ptr conn, int fd, Pieces_t pieces)
	: Conn_ { std::move (conn) }
	, Fd_ { fd }
	, Pieces_ { std::move (pieces) }
	{
	}

	FileSender::~FileSender ()
	{
		::close (Fd_);
		boost::system::error_code ignored;
		Conn_->GetSocket ().shutdown (boost::asio::ip::tcp::socket::shutdown_both, ignored);
	}

	void FileSender::Pump ()
	{
		auto& socket = Conn_->GetSocket ();
		while (true)
		{
			if (BufPos_ < Buf_.size ())
			{
				boost::system::error_code ec;
				const auto written = socket.write_some (boost::asio::buffer (Buf_.constData () + BufPos_,
							static_cast<std::size_t> (Buf_.size () - BufPos_)), ec);
				BufPos_ += static_cast<int> (written);
				if (ec == boost::asio::error::interrupted)
					continue;
				if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again)
					return WaitWritable ();
				if (ec)
					return;
				continue;
			}

			if (Pieces_.isEmpty ())
				return;

			auto& piece = Pieces_.first ();
			if (!piece.Literal_.isEmpty ())
			{
				Buf_ = piece.Literal_;
				BufPos_ = 0;
				Pieces_.removeFirst ();
				continue;
			}

			auto& [start, end] = piece.Range_;
			if (end < start)
			{
				Pieces_.removeFirst ();
				continue;
			}

			off_t offset = start;
			const auto sent = ::sendfile (socket.native_handle (), Fd_, &offset,
					static_cast<size_t> (std::min (end - start + 1, ChunkSize)));
			if (sent > 0)
			{
				start += sent;
				continue;
			}
			if (!sent)
				return;			// the file shrank: end here rather than wait for bytes that never come
			if (errno == EINTR)
				continue;
			if (errno == EAGAIN || errno == EWOULDBLOCK)
				return WaitWritable ();
			return;
		}
	}

	void FileSender::WaitWritable ()
	{
		Conn_->GetSocket ().async_wait (boost::asio::ip::tcp::socket::wait_write,
				boost::asio::bind_executor (Conn_->GetStrand (),
						[self = shared_from_this ()] (const boost::system::error_code& ec)
						{
							if (!ec)
								self->Pump ();
						}));
	}
}
