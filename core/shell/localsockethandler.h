#pragma once

#include <memory>
#include <QObject>
#include <QStringList>
#include <boost/program_options/variables_map.hpp>
#include <interfaces/structures.h>

class QLocalServer;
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

	/** Probes the running instance. With arguments they are sent to it; without, the
	 * connection is only opened and closed.
	 *
	 * An unexpected socket error is logged after the caller's signature. If peerPid is
	 * given, it receives the ID of the process that answered (0 if unknown).
	 *
	 * @return whether another instance answers (or cannot be ruled out).
	 */
	bool ProbeRunningInstance (const QStringList *arguments, const char *caller, qint64 *peerPid = nullptr);

	/** The server side of the single-instance socket. Command lines forwarded by second
	 * starts (and, on request, the process's own one) become entities.
	 */
	class LocalSocketHandler : public QObject
	{
		Q_OBJECT

		std::unique_ptr<QLocalServer> Server_;
	public:
		LocalSocketHandler ();
		~LocalSocketHandler () override;

		/** Turns a parsed command line into entities, emitted in order. */
		void DoLine (const boost::program_options::variables_map& map);
	private:
		void HandleMessage (const QStringList& arguments);
	private slots:
		void handleNewLocalServerConnection ();
		void pullCommandLine ();
	signals:
		void gotEntity (const Velnor::Entity&);
	};
}
