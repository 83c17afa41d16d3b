#include "server.h"
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/asio/post.hpp>
#include <QDebug>
#include <QDir>
#include <util/util/signature.h>
#include "connection.h"
#include "connectionslots.h"
#include "iconresolver.h"
#include "trmanager.h"

namespace Velnor::Fennory
{
	namespace
	{
		constexpr int WorkerCount = 2;
		constexpr int AcceptBatch = 4;
	}

	Server::Server (const Util::AddrList_t& addresses, const ServerLimits& limits)
	: Home_ { QDir::homePath () }
	, IconResolver_ { std::make_unique<IconResolver> () }
	, TrManager_ { std::make_unique<TrManager> () }
	, Limits_ { limits }
	, Slots_ { std::make_shared<ConnectionSlots> (limits.MaxConnections_) }
	{
		for (int i = 0; i < WorkerCount; ++i)
			Workers_.push_back (std::make_unique<Worker> ());

		boost::asio::ip::tcp::resolver resolver { Workers_.front ()->Io_ };
		for (const auto& address : addresses)
		{
			try
			{
				const auto& endpoint = resolver.resolve (address.first.toStdString (),
						address.second.toStdString ())->endpoint ();

				std::vector<std::unique_ptr<Acceptor>> handles;
				for (const auto& worker : Workers_)
					handles.push_back (std::make_unique<Acceptor> (Acceptor { boost::asio::ip::tcp::acceptor { worker->Io_ },
							boost::asio::steady_timer { worker->Io_ }, endpoint.protocol () }));

				auto& listener = handles.front ()->Socket_;
				listener.open (endpoint.protocol ());
				listener.set_option (boost::asio::ip::tcp::acceptor::reuse_address { true });
				listener.bind (endpoint);
				listener.listen (boost::asio::socket_base::max_listen_connections);
				// Accepted sockets are taken with accept4 when the acceptor is readable.
				listener.non_blocking (true);

				// The other workers wait on duplicates of the one listening socket.
				for (std::size_t i = 1; i < handles.size (); ++i)
				{
					const int fd = ::dup (listener.native_handle ());
					if (fd < 0)
						throw boost::system::system_error { errno, boost::system::system_category (), "dup" };
					boost::system::error_code ec;
					handles [i]->Socket_.assign (endpoint.protocol (), fd, ec);
					if (ec)
					{
						::close (fd);
						throw boost::system::system_error { ec, "assign" };
					}
				}

				for (std::size_t i = 0; i < handles.size (); ++i)
					Workers_ [i]->Acceptors_.push_back (std::move (handles [i]));
			}
			catch (const std::exception& e)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "error binding"
						<< address
						<< e.what ();
			}
		}

		for (const auto& worker : Workers_)
			for (const auto& acceptor : worker->Acceptors_)
				StartAccept (*worker, *acceptor);
	}

	Server::~Server ()
	{
		if (!Workers_.front ()->Io_.stopped ())
			Stop ();

		IconResolver_.reset ();
		TrManager_.reset ();

		for (const auto& worker : Workers_)
			worker->Acceptors_.clear ();
		Workers_.clear ();
	}

	void Server::Start ()
	{
		if (Workers_.front ()->Acceptors_.empty ())
			return;

		for (const auto& worker : Workers_)
			worker->Thread_ = std::thread { [&io = worker->Io_] { io.run (); } };
	}

	void Server::Stop ()
	{
		// A listing may wait for an icon from this very thread; let it go on without one.
		IconResolver_->Cancel ();
		for (const auto& worker : Workers_)
			worker->Io_.stop ();
		for (const auto& worker : Workers_)
			if (worker->Thread_.joinable ())
				worker->Thread_.join ();
	}

	QList<quint16> Server::GetPorts () const
	{
		QList<quint16> result;
		for (const auto& acceptor : Workers_.front ()->Acceptors_)
			result << acceptor->Socket_.local_endpoint ().port ();
		return result;
	}

	QList<QUrl> Server::GetUrls () const
	{
		QList<QUrl> result;
		for (const auto& acceptor : Workers_.front ()->Acceptors_)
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
		return Slots_->GetOpen ();
	}

	void Server::StartAccept (Worker& worker, Acceptor& acceptor)
	{
		acceptor.Socket_.async_wait (boost::asio::ip::tcp::acceptor::wait_read,
				[this, &worker, &acceptor] (const boost::system::error_code& ec)
				{
					if (!ec)
						Accept (worker, acceptor);
				});
	}

	void Server::Accept (Worker& worker, Acceptor& acceptor)
	{
		// A few clients that wait together are taken in one go; few, so that this worker
		// soon serves its connections again and the other worker takes the next ones.
		bool drained = false;
		for (int i = 0; i < AcceptBatch && !worker.Io_.stopped (); ++i)
		{
			const int fd = ::accept4 (acceptor.Socket_.native_handle (), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
			if (fd < 0)
			{
				const auto error = errno;
				if (error == EINTR || error == ECONNABORTED || error == EPROTO)
					continue;
				// Nobody waiting any more, or the other worker took the client.
				if (error == EAGAIN || error == EWOULDBLOCK)
				{
					drained = true;
					break;
				}

				qWarning () << VELNOR_FUNC_INFO
						<< "cannot accept:"
						<< QString::fromStdString (std::system_category ().message (error));
				acceptor.Backoff_.expires_after (Limits_.AcceptBackoff_);
				acceptor.Backoff_.async_wait ([this, &worker, &acceptor] (const boost::system::error_code& waitEc)
						{
							if (!waitEc)
								StartAccept (worker, acceptor);
						});
				return;
			}

			const auto conn = std::make_shared<Connection> (worker.Io_, fd, acceptor.Protocol_, Home_,
					IconResolver_.get (), TrManager_.get (),
					ConnectionLimits { Limits_.ReadTimeout_, Limits_.StallTimeout_ });
			// Without a slot the connection closes its socket as it goes.
			if (auto slot = Slots_->Take (conn))
				conn->Start (std::move (slot));
		}

		if (drained)
		{
			StartAccept (worker, acceptor);
			return;
		}

		// More clients may wait, and the readiness edge that announced them is spent: the
		// reactor would not report them again before a new client comes. Take them once the
		// handlers that are ready now have run.
		boost::asio::post (worker.Io_,
				[this, &worker, &acceptor]
				{
					if (!worker.Io_.stopped ())
						Accept (worker, acceptor);
				});
	}
}
