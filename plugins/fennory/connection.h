#pragma once

#include <chrono>
#include <memory>
#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>

namespace Velnor::Fennory
{
	class IconResolver;
	class TrManager;

	/** One accepted connection: reads one request head and hands it to a request handler.
	 *
	 * A head that is not complete within the read time-out closes the connection.
	 */
	class Connection : public std::enable_shared_from_this<Connection>
	{
		boost::asio::io_context::strand Strand_;
		boost::asio::ip::tcp::socket Socket_;
		boost::asio::steady_timer Timer_;

		IconResolver * const IconResolver_;
		TrManager * const TrManager_;

		boost::asio::streambuf Buf_;
		const std::chrono::milliseconds ReadTimeout_;
		bool TimedOut_ = false;
		bool HeadDone_ = false;

		std::shared_ptr<void> Slot_;
	public:
		static constexpr std::size_t MaxHeadSize = 2048;

		Connection (boost::asio::io_context&, IconResolver*, TrManager*,
				std::chrono::milliseconds readTimeout);
		Connection (const Connection&) = delete;
		Connection& operator= (const Connection&) = delete;

		/** Starts reading the head; the slot is held as long as the connection lives. */
		void Start (std::shared_ptr<void> slot);

		boost::asio::ip::tcp::socket& GetSocket ();
		boost::asio::io_context::strand& GetStrand ();
		IconResolver* GetIconResolver () const;
		TrManager* GetTrManager () const;
	private:
		void HandleHeader (const boost::system::error_code&, std::size_t);
		void HandleTimeout (const boost::system::error_code&);
	};

	using Connection_ptr = std::shared_ptr<Connection>;
}
