#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <QList>
#include <QString>
#include <QUrl>
#include <util/network/addresses.h>

namespace Velnor::Fennory
{
	class ConnectionSlots;
	class IconResolver;
	class TrManager;

	/** What the server allows one client and all of them. */
	struct ServerLimits
	{
		/** A request head must be complete within this time of the accept. */
		std::chrono::milliseconds ReadTimeout_ { 30000 };
		/** A response that the client takes nothing of for this long is dropped. */
		std::chrono::milliseconds StallTimeout_ { 60000 };
		/** At this many open connections, the one that has waited longest for its client
		 * is closed for a new one; the new one is closed at once only when none waits.
		 */
		int MaxConnections_ = 512;
		/** The pause of an acceptor after a failed accept. */
		std::chrono::milliseconds AcceptBackoff_ { 200 };
	};

	/** The file server of the listen addresses, served by two worker threads.
	 *
	 * Each worker runs its own I/O service on its own thread and waits on its own handle
	 * (a duplicate) of every listening socket; whichever worker is free accepts a client
	 * and serves it to the end. A connection thus never moves between threads.
	 */
	class Server
	{
		struct Acceptor
		{
			boost::asio::ip::tcp::acceptor Socket_;
			boost::asio::steady_timer Backoff_;
			boost::asio::ip::tcp Protocol_;
		};

		struct Worker
		{
			// One thread runs this I/O service.
			boost::asio::io_context Io_ { 1 };
			boost::asio::executor_work_guard<boost::asio::io_context::executor_type> Work_ { Io_.get_executor () };
			/** The worker's handles of the listening sockets, in the order of the addresses bound. */
			std::vector<std::unique_ptr<Acceptor>> Acceptors_;
			std::thread Thread_;
		};
		std::vector<std::unique_ptr<Worker>> Workers_;

		/** The directory served, as it was when the server was made. */
		const QString Home_;

		std::unique_ptr<IconResolver> IconResolver_;
		std::unique_ptr<TrManager> TrManager_;

		const ServerLimits Limits_;
		const std::shared_ptr<ConnectionSlots> Slots_;
	public:
		explicit Server (const Util::AddrList_t& addresses, const ServerLimits& limits = {});
		~Server ();

		Server (const Server&) = delete;
		Server& operator= (const Server&) = delete;

		void Start ();
		void Stop ();

		/** The bound ports, in the order of the addresses that could be bound. */
		QList<quint16> GetPorts () const;

		/** The addresses the home directory is served at, as "http://host:port/" URLs,
		 * in the same order.
		 */
		QList<QUrl> GetUrls () const;

		/** The connections accepted and not closed yet. */
		int GetOpenConnections () const;
	private:
		void StartAccept (Worker&, Acceptor&);
		void Accept (Worker&, Acceptor&);
	};
}
