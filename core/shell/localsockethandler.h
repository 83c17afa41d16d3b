#pragma once

#include <list>
#include <memory>
#include <QObject>
#include <QStringList>
#include <boost/program_options/variables_map.hpp>
#include <interfaces/structures.h>
#include "shell/forwardedmessage.h"
#include "shell/localserver.h"

class QLocalSocket;

namespace Velnor
{
	/** "Velnor_local_socket_" and the login name of the process's user. */
	QString GetSocketName ();

	/** The full path of the single-instance socket: in $XDG_RUNTIME_DIR if only the user
	 * can write there, or else in the user's private directory below the temporary
	 * directory; empty if neither is safe.
	 */
	QString GetSocketPath ();

	struct ProbeResult
	{
		enum class State
		{
			/** Nothing listens on the socket (a stale socket file was removed). */
			NotRunning,
			/** An instance answers (or cannot be ruled out); nothing was sent. */
			Running,
			/** An instance took the arguments. */
			Delivered,
			/** An instance answers but did not take the arguments: Reason_ says why. */
			NotDelivered
		} State_;

		QString Reason_ {};
		qint64 PeerPid_ = 0;
	};

	/** Probes the running instance. With arguments they are sent to it and its answer is
	 * read; without, the connection is only opened and closed.
	 *
	 * Once a connection was made the socket file is never removed. An unexpected socket
	 * error is logged after the caller's signature. Callers that may remove a stale
	 * socket hold the SingleInstanceLock.
	 */
	ProbeResult ProbeRunningInstance (const QStringList *arguments, const char *caller);

	/** The server side of the single-instance socket. Command lines forwarded by second
	 * starts (and, on request, the process's own one) become entities.
	 */
	class LocalSocketHandler : public QObject
	{
		Q_OBJECT

		struct Connection;

		std::unique_ptr<LocalServer> Server_;
		std::list<std::shared_ptr<Connection>> Reading_;
		qint64 Buffered_ = 0;
		quint64 NextSerial_ = 0;
	public:
		/** The bytes of incomplete messages held across all connections at most. */
		static constexpr qint64 MaxBuffered = 4 * 1024 * 1024;

		/** Serves on server, which listens already; without one, listens itself (and
		 * goes on without a server if it cannot).
		 */
		explicit LocalSocketHandler (std::unique_ptr<LocalServer> server = {});
		~LocalSocketHandler () override;

		bool IsListening () const;

		/** Turns a parsed command line into entities, emitted in order. */
		void DoLine (const boost::program_options::variables_map& map);
	private:
		void HandleMessage (const std::shared_ptr<Connection>&, const QStringList& arguments);
		void Consume (const std::shared_ptr<Connection>&, bool final);
		void Finish (const std::shared_ptr<Connection>&, ForwardedMessage::Answer);
		void EnforceBufferCap ();
	private slots:
		void handleNewLocalServerConnection (QLocalSocket*);
		void pullCommandLine ();
	signals:
		void gotEntity (const Velnor::Entity&);
		/** A forwarded command line opens nothing (no entity, not "minimized"). */
		void showWindowRequested ();
	};
}
