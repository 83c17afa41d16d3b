#pragma once

#include <future>
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QStringList>

namespace Velnor::TestSupport
{
	/** How a raw client talks to a server. */
	struct ExchangeOptions
	{
		/** Shuts the sending side down after the request. */
		bool ShutdownWrite_ = false;
		/** The receive buffer size, 0 for the system's. */
		int ReceiveBuffer_ = 0;
		/** A pause after every read, in ms, for a slow reader. */
		int ReadPause_ = 0;
		/** The bytes read at once. */
		int ReadSize_ = 65536;
		/** Resets the connection once this many bytes have arrived (0: reads to the end). */
		int ResetAfter_ = 0;
		int TimeoutMs_ = 20000;
	};

	/** Sends the request to 127.0.0.1:port and reads until the server closes. */
	QByteArray Exchange (quint16 port, const QByteArray& request, const ExchangeOptions& = {});

	/** Whether an exchange ended with the server closing without an answer (end of stream
	 * or, with request bytes still unread there, a reset).
	 */
	inline bool IsClosed (const QByteArray& result)
	{
		return result.isEmpty () || result == "\nRESET";
	}

	struct Response
	{
		QByteArray StatusLine_;
		QList<QPair<QByteArray, QByteArray>> Headers_;
		QByteArray HeaderBlock_;
		QByteArray Body_;

		QByteArray Header (const QByteArray& name) const;
	};

	Response ParseResponse (const QByteArray&);

	/** Runs f on a thread of its own while this thread serves its events. */
	template<typename F>
	auto RunAside (F&& f)
	{
		auto future = std::async (std::launch::async, std::forward<F> (f));
		while (future.wait_for (std::chrono::milliseconds { 2 }) != std::future_status::ready)
			QCoreApplication::processEvents ();
		return future.get ();
	}

	/** Runs a program to its end while serving events; gives its exit code, -1 on a crash. */
	int RunProgram (const QString& program, const QStringList& args,
			QByteArray *out = nullptr, const QString& workingDir = {});
}
