#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <QString>

namespace Velnor::Fennory
{
	class IconResolver;
	class TrManager;

	/** The time limits of one connection. */
	struct ConnectionLimits
	{
		/** A request head must be complete within this time of the accept. */
		std::chrono::milliseconds ReadTimeout_;
		/** A response that the client takes nothing of for this long is dropped. */
		std::chrono::milliseconds StallTimeout_;
	};

	/** One accepted connection: reads one request head, hands it to a request handler and
	 * carries its one answer.
	 *
	 * The socket is non-blocking from the accept on and is read and written directly; the
	 * I/O service is only asked to wait when the socket would block, so an exchange that
	 * never blocks costs no reactor registration and no timer.
	 *
	 * The I/O service is its worker's own, run by that one thread: the connection's steps
	 * never run at the same time.
	 *
	 * A head that is not complete within the read time-out closes the connection, so does a
	 * response of which nothing is taken within the stall time-out.
	 */
	class Connection : public std::enable_shared_from_this<Connection>
	{
	public:
		using Clock_t = std::chrono::steady_clock;
		/** A time as GetWaitingSince () gives it: ticks of the steady clock. */
		using TimePoint_t = Clock_t::rep;
		static constexpr TimePoint_t NotWaiting = std::numeric_limits<TimePoint_t>::max ();
	private:
		boost::asio::io_context& Io_;
		const int Fd_;
		const boost::asio::ip::tcp Protocol_;
		const QString& Home_;

		// Made when the connection first has to wait.
		std::optional<boost::asio::ip::tcp::socket> Socket_;
		std::optional<boost::asio::steady_timer> Timer_;

		IconResolver * const IconResolver_;
		TrManager * const TrManager_;
		const ConnectionLimits Limits_;

		const Clock_t::time_point Accepted_ = Clock_t::now ();
		Clock_t::time_point LastProgress_;
		std::atomic<TimePoint_t> WaitingSince_ { NotWaiting };

		char Buf_ [2048];
		int Have_ = 0;
		bool HeadDone_ = false;
		bool Unread_ = false;
		bool Closed_ = false;
		bool Writing_ = false;
		bool TimerArmed_ = false;

		std::shared_ptr<void> Slot_;
	public:
		static constexpr std::size_t MaxHeadSize = sizeof (Buf_);

		/** Takes the accepted non-blocking socket fd of the given protocol; home is the
		 * directory served, which outlives the connection.
		 */
		Connection (boost::asio::io_context&, int fd, boost::asio::ip::tcp protocol, const QString& home,
				IconResolver*, TrManager*, const ConnectionLimits&);
		~Connection ();

		Connection (const Connection&) = delete;
		Connection& operator= (const Connection&) = delete;

		/** Starts reading the head; the slot is held until the connection is closed. */
		void Start (std::shared_ptr<void> slot);

		/** Since when the connection waits for its client: for the rest of the request head
		 * since the accept, for the client to take more of the answer since it last took
		 * some. NotWaiting while it works or is done. Safe from any thread.
		 */
		TimePoint_t GetWaitingSince () const;

		/** Closes the connection on its own worker thread. Safe from any thread. */
		void CloseSoon ();

		int GetFd () const;
		const QString& GetHome () const;
		IconResolver* GetIconResolver () const;
		TrManager* GetTrManager () const;

		/** Waits until the socket takes data again and calls f.
		 *
		 * A wait in which the client takes nothing for the stall time-out closes the
		 * connection instead, and f is not called.
		 */
		void WaitWritable (std::function<void ()> f);

		/** Notes that the client took bytes of the answer. */
		void NoteProgress ();

		/** Ends the exchange: the answer written so far goes out and the socket is closed. */
		void Close ();
	private:
		void ReadHead ();
		void HandleHead (int size);
		void WaitReadable ();
		bool MakeAsync ();
		void ArmTimer (Clock_t::time_point);
		void HandleTimer ();
	};

	using Connection_ptr = std::shared_ptr<Connection>;
}
