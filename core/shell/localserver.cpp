/*
 * Listens on a Unix socket and hands each accepted client on as a QLocalSocket. Call Listen,
 * connect to newConnection, then call StartAccepting; until then clients wait in the kernel's
 * backlog. The notifier and the back-off timer both lead to AcceptPending, which empties the
 * backlog. An accept error that would persist disables the notifier until the timer fires.
 */
#include "shell/localserver.h"
#include <util/util/signature.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

namespace Velnor
{
	namespace
	{
		constexpr int FirstBackOffMs = 50;
		constexpr int LastBackOffMs = 1000;
	}

	LocalServer::LocalServer (int maxConnections, QObject *parent)
	: QObject { parent }
	, BackOff_ { new QTimer { this } }
	, MaxConnections_ { maxConnections }
	{
		BackOff_->setSingleShot (true);
		connect (BackOff_,
				&QTimer::timeout,
				this,
				[this]
				{
					if (Notifier_)
						Notifier_->setEnabled (true);
					AcceptPending ();
				});
	}

	LocalServer::~LocalServer ()
	{
		// The notifier has no parent and watches Fd_, so it must go before the descriptor is
		// closed.
		delete Notifier_;
		if (Fd_ < 0)
			return;

		close (Fd_);

		// Only our own socket file goes: a later instance may have bound the name since.
		struct stat st {};
		const auto& encoded = QFile::encodeName (Path_);
		if (!lstat (encoded.constData (), &st) && st.st_dev == Device_ && st.st_ino == Inode_)
			unlink (encoded.constData ());
	}

	bool LocalServer::Listen (const QString& path)
	{
		if (Fd_ >= 0)
			return false;

		const auto& encoded = QFile::encodeName (path);
		sockaddr_un address {};
		address.sun_family = AF_UNIX;
		// Equality is refused too, which leaves room for the terminating zero: a 108-byte sun_path
		// takes at most 107 bytes.
		if (static_cast<size_t> (encoded.size ()) >= sizeof (address.sun_path))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "socket path too long"
					<< path;
			return false;
		}
		std::memcpy (address.sun_path, encoded.constData (), encoded.size ());

		const int fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
		if (fd < 0)
			return false;

		if (bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) ||
				listen (fd, SOMAXCONN))
		{
			// close may change errno, and the caller should find the error of bind or listen
			// there.
			const auto error = errno;
			close (fd);
			errno = error;
			return false;
		}

		// Device and inode identify this very file, so the destructor can tell it from a later one
		// of the same name.
		struct stat st {};
		if (!lstat (encoded.constData (), &st))
		{
			Device_ = st.st_dev;
			Inode_ = st.st_ino;
		}
		chmod (encoded.constData (), S_IRUSR | S_IWUSR);

		Fd_ = fd;
		Path_ = path;
		Notifier_ = new QSocketNotifier { Fd_, QSocketNotifier::Read };
		Notifier_->setEnabled (false);
		connect (Notifier_,
				&QSocketNotifier::activated,
				this,
				&LocalServer::AcceptPending);
		return true;
	}

	void LocalServer::StartAccepting ()
	{
		// During a back-off the timer enables the notifier itself.
		if (Notifier_ && !BackOff_->isActive ())
			Notifier_->setEnabled (true);
	}

	bool LocalServer::IsListening () const
	{
		return Fd_ >= 0;
	}

	QString LocalServer::GetPath () const
	{
		return Path_;
	}

	int LocalServer::GetOpenConnections () const
	{
		return Open_;
	}

	void LocalServer::AcceptPending ()
	{
		while (Fd_ >= 0)
		{
			const int fd = accept4 (Fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
			if (fd >= 0)
			{
				BackOffMs_ = 0;
				// The client is accepted before it is turned away, because one left in the backlog
				// would keep the notifier firing.
				if (Open_ >= MaxConnections_)
				{
					qWarning () << VELNOR_FUNC_INFO
							<< "too many connections at once, closing a new one"
							<< Open_;
					close (fd);
					continue;
				}
				Adopt (fd);
				continue;
			}

			const auto error = errno;
			// These errors concern one call or one client, so the next accept may succeed at once.
			if (error == EINTR || error == ECONNABORTED || error == EPROTO)
				continue;
			if (error != EAGAIN && error != EWOULDBLOCK)
				PauseAccepting (error);
			return;
		}
	}

	void LocalServer::PauseAccepting (int error)
	{
		// Repeated failures wait 50, 100, 200, 400, 800 and then 1000 ms; one accepted connection
		// resets the series.
		BackOffMs_ = BackOffMs_ ? std::min (BackOffMs_ * 2, LastBackOffMs) : FirstBackOffMs;
		qWarning () << VELNOR_FUNC_INFO
				<< "cannot accept a connection, trying again in"
				<< BackOffMs_
				<< "ms:"
				<< std::strerror (error);
		// The waiting client keeps the descriptor readable, so an enabled notifier would fire
		// without pause.
		if (Notifier_)
			Notifier_->setEnabled (false);
		BackOff_->start (BackOffMs_);
	}

	void LocalServer::Adopt (int fd)
	{
		const auto socket = new QLocalSocket { this };
		if (!socket->setSocketDescriptor (fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite))
		{
			close (fd);
			delete socket;
			return;
		}

		++Open_;
		// A place is freed when the socket object is destroyed, not when the peer disconnects, so
		// receivers have to delete their sockets.
		connect (socket,
				&QObject::destroyed,
				this,
				[this] { --Open_; });
		emit newConnection (socket);
	}
}
