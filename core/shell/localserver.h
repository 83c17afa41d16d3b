#pragma once

#include <QObject>
#include <QString>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace Velnor
{
	/** A listening Unix socket with an accept loop of its own.
	 *
	 * Qt's local server stops listening for good (and removes its socket file) the first
	 * time accept fails, for example while the descriptor table is full; this one logs the
	 * failure, backs off and listens on. At most MaxConnections accepted sockets are held
	 * at once; a further client is closed at once.
	 */
	class LocalServer : public QObject
	{
		Q_OBJECT

		int Fd_ = -1;
		QString Path_;
		dev_t Device_ = 0;
		ino_t Inode_ = 0;
		QSocketNotifier *Notifier_ = nullptr;
		QTimer *BackOff_ = nullptr;
		int BackOffMs_ = 0;
		int Open_ = 0;
		int MaxConnections_;
	public:
		static constexpr int DefaultMaxConnections = 64;

		explicit LocalServer (int maxConnections = DefaultMaxConnections, QObject *parent = nullptr);
		~LocalServer () override;

		/** Binds and listens on path. An existing file of that name is never replaced.
		 * Connections are accepted once StartAccepting is called.
		 */
		bool Listen (const QString& path);
		void StartAccepting ();
		bool IsListening () const;
		QString GetPath () const;
		int GetOpenConnections () const;
	private:
		void AcceptPending ();
		void PauseAccepting (int error);
		void Adopt (int fd);
	signals:
		/** A new connection of a peer, owned by the server until it is destroyed. */
		void newConnection (QLocalSocket *socket);
	};
}
