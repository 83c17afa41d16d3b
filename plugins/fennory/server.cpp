#include "server.h"
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#include <QDebug>
#include <util/util/signature.h>
#include "connection.h"
#include "iconresolver.h"
#include "trmanager.h"

namespace Velnor::Fennory
{
	namespace
	{
		constexpr int AcceptBatch = 4;
	}

	Server::Server (const Util::AddrList_t& addresses, const ServerLimits& limits)
	: Work_ { IoService_.get_executor () }
	, IconResolver_ { std::make_unique<IconResolver> () }
	, TrManager_ { std::make_unique<TrManager> () }
	, Limits_ { limits }
	, Open_ { std::make_shared<std::atomic<int>> (0) }
	{
		boost::asio::ip::tcp::resolver resolver { IoService_ };
		for (const auto& address : addresses)
		{
			try
			{
				const auto& endpoint = resolver.resolve (address.first.toStdString (),
						address.second.toStdString ())->endpoint ();

				auto acceptor = std::make_unique<Acceptor> (Acceptor { boost::asio::ip::tcp::acceptor { IoService_ },
						boost::asio::steady_timer { IoService_ }, endpoint.protocol () });
				acceptor->Socket_.open (endpoint.protocol ());
				acceptor->Socket_.set_option (boost::asio::ip::tcp::acceptor::reuse_address { true });
				acceptor->Socket_.bind (endpoint);
				acceptor->Socket_.listen (boost::asio::socket_base::max_listen_connections);
				// Accepted sockets are taken with accept4 when the acceptor is readable.
				acceptor->Socket_.non_blocking (true);
				Acceptors_.push_back (std::move (acceptor));
			}
			catch (const std::exception& e)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "error binding"
						<< address
						<< e.what ();
			}
		}

		for (const auto& acceptor : Acceptors_)
			StartAccept (*acceptor);
	}

	Server::~Server ()
	{
		if (!IoService_.stopped ())
			Stop ();

		IconResolver_.reset ();
		TrManager_.reset ();

		Acceptors_.clear ();
	}

	void Server::Start ()
	{
		if (Acceptors_.empty ())
			return;

		for (int i = 0; i < 2; ++i)
			Threads_.emplace_back ([this] { IoService_.run (); });
	}

	void Server::Stop ()
	{
		// A listing may wait for an icon from this very thread; let it go on without one.
		IconResolver_->Cancel ();
		IoService_.stop ();
		for (auto& thread : Threads_)
			thread.join ();
		Threads_.clear ();
	}

	QList<quint16> Server::GetPorts () const
	{
		QList<quint16> result;
		for (const auto& acceptor : Acceptors_)
			result << acceptor->Socket_.local_endpoint ().port ();
		return result;
	}

	QList<QUrl> Server::GetUrls () const
	{
		QList<QUrl> result;
		for (const auto& acceptor : Acceptors_)
		{
			const auto& endpoint = acceptor->Socket_.local_endpoint ();
			QUrl url;
			url.setScheme ("http");
			url.setHost (QString::fromStdString (endpoint.address ().to_string ()));
			url.setPort (endpoint.port ());
			url.setPath ("/");
			result << url;
		}
		return result;
	}

	int Server::GetOpenConnections () const
	{
		return *Open_;
	}

	void Server::StartAccept (Acceptor& acceptor)
	{
		acceptor.Socket_.async_wait (boost::asio::ip::tcp::acceptor::wait_read,
				[this, &acceptor] (const boost::system::error_code& ec)
				{
					if (!ec)
						Accept (acceptor);
				});
	}

	void Server::Accept (Acceptor& acceptor)
	{
		// A few clients that wait together are taken in one go; the first accept hands the
		// acceptor on to the other worker. Few, so that the worker soon serves its waits again.
		bool handedOn = false;
		for (int i = 0; i < AcceptBatch && !IoService_.stopped (); ++i)
		{
			const int fd = ::accept4 (acceptor.Socket_.native_handle (), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
			if (fd < 0)
			{
				const auto error = errno;
				if (error == EINTR || error == ECONNABORTED || error == EPROTO)
					continue;
				// Nobody waiting any more.
				if (error == EAGAIN || error == EWOULDBLOCK)
				{
					if (!handedOn)
						StartAccept (acceptor);
					return;
				}

				qWarning () << VELNOR_FUNC_INFO
						<< "cannot accept:"
						<< QString::fromStdString (std::system_category ().message (error));
				if (handedOn)
					return;
				acceptor.Backoff_.expires_after (Limits_.AcceptBackoff_);
				acceptor.Backoff_.async_wait ([this, &acceptor] (const boost::system::error_code& waitEc)
						{
							if (!waitEc)
								StartAccept (acceptor);
						});
				return;
			}

			if (!handedOn)
			{
				StartAccept (acceptor);
				handedOn = true;
			}

			if (Open_->fetch_add (1) >= Limits_.MaxConnections_)
			{
				--*Open_;
				::close (fd);
				continue;
			}

			const auto conn = std::make_shared<Connection> (IoService_, fd, acceptor.Protocol_,
					IconResolver_.get (), TrManager_.get (),
					ConnectionLimits { Limits_.ReadTimeout_, Limits_.StallTimeout_ });
			conn->Start (std::shared_ptr<void> { nullptr, [open = Open_] (void*) { --*open; } });
		}

		if (!handedOn)
			StartAccept (acceptor);
	}
}
