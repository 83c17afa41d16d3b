#include "connection.h"
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/read_until.hpp>
#include <QByteArray>
#include "requesthandler.h"

namespace Velnor::Fennory
{
	Connection::Connection (boost::asio::io_context& io,
			IconResolver *resolver, TrManager *trManager,
			std::chrono::milliseconds readTimeout)
	: Strand_ { io }
	, Socket_ { io }
	, Timer_ { io }
	, IconResolver_ { resolver }
	, TrManager_ { trManager }
	, Buf_ { MaxHeadSize }
	, ReadTimeout_ { readTimeout }
	{
	}

	void Connection::Start (std::shared_ptr<void> slot)
	{
		Slot_ = std::move (slot);

		const auto self = shared_from_this ();
		boost::asio::async_read_until (Socket_, Buf_, "\r\n\r\n",
				boost::asio::bind_executor (Strand_,
						[self] (const boost::system::error_code& ec, std::size_t count)
						{
							self->HandleHeader (ec, count);
						}));

		Timer_.expires_after (ReadTimeout_);
		Timer_.async_wait (boost::asio::bind_executor (Strand_,
				[self] (const boost::system::error_code& ec) { self->HandleTimeout (ec); }));
	}

	boost::asio::ip::tcp::socket& Connection::GetSocket ()
	{
		return Socket_;
	}

	boost::asio::io_context::strand& Connection::GetStrand ()
	{
		return Strand_;
	}

	IconResolver* Connection::GetIconResolver () const
	{
		return IconResolver_;
	}

	TrManager* Connection::GetTrManager () const
	{
		return TrManager_;
	}

	void Connection::HandleHeader (const boost::system::error_code&, std::size_t count)
	{
		if (TimedOut_)
			return;
		HeadDone_ = true;
		Timer_.cancel ();

		QByteArray head { static_cast<int> (count), Qt::Uninitialized };
		Buf_.sgetn (head.data (), static_cast<std::streamsize> (count));

		RequestHandler { shared_from_this () }.HandleRequest (head);
	}

	void Connection::HandleTimeout (const boost::system::error_code& ec)
	{
		if (ec || HeadDone_)
			return;

		TimedOut_ = true;
		boost::system::error_code ignored;
		Socket_.shutdown (boost::asio::ip::tcp::socket::shutdown_both, ignored);
		Socket_.close (ignored);
	}
}
