#include "server.h"
#include <QDebug>
#include <util/util/signature.h>
#include "connection.h"
#include "iconresolver.h"
#include "trmanager.h"

namespace Velnor::Fennory
{
	Server::Server (const Util::AddrList_t& addresses, const ServerLimits& limits)
	: Work_ { IoService_.get_executor () }
	, IconResolver_ { new IconResolver }
	, TrManager_ { new TrManager }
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
						boost::asio::steady_timer { IoService_ } });
				acceptor->Socket_.open (endpoint.protocol ());
				acceptor->Socket_.set_option (boost::asio::ip::tcp::acceptor::reuse_address { true });
				acceptor->Socket_.bind (endpoint);
				acceptor->Socket_.listen (boost::asio::socket_base::max_listen_connections);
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

		delete IconResolver_;
		delete TrManager_;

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
		const auto conn = std::make_shared<Connection> (IoService_, IconResolver_, TrManager_, Limits_.ReadTimeout_);
		acceptor.Socket_.async_accept (conn->GetSocket (),
				[this, conn, &acceptor] (const boost::system::error_code& ec)
				{
					if (ec == boost::asio::error::operation_aborted)
						return;

					if (ec)
					{
						qWarning () << VELNOR_FUNC_INFO
								<< "cannot accept:"
								<< QString::fromStdString (ec.message ());
						acceptor.Backoff_.expires_after (Limits_.AcceptBackoff_);
						acceptor.Backoff_.async_wait ([this, &acceptor] (const boost::system::error_code& waitEc)
								{
									if (!waitEc)
										StartAccept (acceptor);
								});
						return;
					}

					if (Open_->fetch_add (1) >= Limits_.MaxConnections_)
					{
						--*Open_;
						boost::system::error_code ignored;
						conn->GetSocket ().close (ignored);
					}
					else
						conn->Start (std::shared_ptr<void> { nullptr, [open = Open_] (void*) { --*open; } });

					StartAccept (acceptor);
				});
	}
}
