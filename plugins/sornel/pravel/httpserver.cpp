/*
 * Accepts connections, reads one request line from each and either answers and closes or turns the
 * connection into a stream. A new socket gets a time-out and goes to the request handler, which
 * waits for more data until a full line is there. Streaming sockets are entered in a map with
 * their descriptors under a read-write lock, and two signals tell the owner when a descriptor
 * comes and goes. Only sockets in that map count as clients.
 */
#include "httpserver.h"
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtDebug>
#include <sys/socket.h>
#include <util/util/signature.h>
#include "requestline.h"

namespace Velnor::SORNEL::Pravel
{
	namespace
	{
		// The timer that closes a connection still without its request line.
		const char *const RequestTimerName = "velnor.pravel.requesttimer";
	}

	HttpServer::HttpServer (QObject *parent)
	: QObject { parent }
	, Server_ { new QTcpServer { this } }
	{
		connect (Server_,
				&QTcpServer::newConnection,
				this,
				&HttpServer::handleNewConnection);
	}

	void HttpServer::SetAddress (const QString& addressText, int port)
	{
		const QHostAddress address { addressText };
		if (Server_->serverAddress () == address && Server_->serverPort () == port)
			return;

		qDebug () << VELNOR_FUNC_INFO << addressText << port;
		// Closing ends just the listening; clients already connected keep their streams. If the
		// new address then fails, nothing listens until a later call succeeds.
		if (Server_->isListening ())
		{
			qDebug () << "server is already listening, stopping...";
			Server_->close ();
		}

		if (!Server_->listen (address, port))
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot listen on"
					<< addressText
					<< port
					<< Server_->errorString ();
	}

	QList<int> HttpServer::GetClientDescriptors () const
	{
		QReadLocker locker { &SocketsLock_ };
		return Sockets_.values ();
	}

	void HttpServer::DropClient (int descriptor)
	{
		// The lock is released before abort(), which emits disconnected at once:
		// handleDisconnected takes the same lock for writing and would wait forever on a read lock
		// held here.
		QTcpSocket *socket = nullptr;
		{
			QReadLocker locker { &SocketsLock_ };
			socket = Sockets_.key (descriptor, nullptr);
		}
		if (!socket)
			return;

		qDebug () << VELNOR_FUNC_INFO << descriptor;
		// What the kernel still holds for the client is stale audio: no use sending it.
		const linger reset { 1, 0 };
		// Linger switched on with zero seconds makes closing discard unsent data and reset the
		// connection, so it must be set before abort() closes the descriptor.
		setsockopt (descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof (reset));
		socket->abort ();
	}

	quint16 HttpServer::GetServerPort () const
	{
		return Server_->isListening () ? Server_->serverPort () : 0;
	}

	void HttpServer::handleNewConnection ()
	{
		// One newConnection signal may stand for several waiting connections, hence the loop.
		while (const auto socket = Server_->nextPendingConnection ())
		{
			connect (socket,
					&QTcpSocket::disconnected,
					this,
					&HttpServer::handleDisconnected);

			const auto timer = new QTimer { socket };
			timer->setObjectName (RequestTimerName);
			timer->setSingleShot (true);
			connect (timer,
					&QTimer::timeout,
					socket,
					[socket]
					{
						socket->abort ();
						// Needed besides abort(), which emits no disconnected for a socket that is
						// already unconnected.
						socket->deleteLater ();
					});
			timer->start (RequestTimeout);

			// Tried at once, since the line may have arrived before anything listens to readyRead.
			HandleRequest (socket);
		}
	}

	void HttpServer::tryReadLine ()
	{
		if (const auto socket = qobject_cast<QTcpSocket*> (sender ()))
			HandleRequest (socket);
	}

	void HttpServer::HandleRequest (QTcpSocket *socket)
	{
		// Each pass with an incomplete line connects readyRead again; without this the connections
		// would add up, and the slot would still run after the line was read.
		disconnect (socket, &QTcpSocket::readyRead, this, nullptr);

		if (!socket->canReadLine ())
		{
			// No line end within the limit means the line is too long already; otherwise the wait
			// goes on, bounded by the timer.
			if (socket->bytesAvailable () > MaxRequestLineLength)
				CloseAfterAnswer (socket, { "HTTP/1.0 400 Bad Request" });
			else
				connect (socket,
						&QTcpSocket::readyRead,
						this,
						&HttpServer::tryReadLine);
			return;
		}

		// The line is here, so the timer must go, or it would abort a running stream 10 seconds
		// after it connected.
		delete socket->findChild<QTimer*> (RequestTimerName);

		// At most one byte over the limit: enough to refuse the line.
		const auto& line = socket->readLine (MaxRequestLineLength + 2);
		switch (AnswerRequestLine (line))
		{
		case RequestAnswer::Ok:
			CloseAfterAnswer (socket, { "HTTP/1.0 200 OK" });
			return;
		case RequestAnswer::NotFound:
			CloseAfterAnswer (socket, { "HTTP/1.0 404 Not Found" });
			return;
		case RequestAnswer::BadRequest:
			CloseAfterAnswer (socket, { "HTTP/1.0 400 Bad Request" });
			return;
		case RequestAnswer::Stream:
			break;
		}

		// There is no Content-Length: in HTTP/1.0 the body then lasts until the connection closes,
		// as an endless stream needs.
		WriteAnswer (socket,
				{
					"HTTP/1.0 200 OK",
					"Content-Type: audio/ogg",
					"Cache-Control: no-cache",
					"Server: Velnor SORNEL"
				});
		// The sink's thread writes to the descriptor from now on: the header must be
		// out of the socket's buffer first.
		socket->flush ();

		// The client's further lines and whatever it sends later are not wanted, but
		// left unread they would pile up in the socket's buffer.
		connect (socket,
				&QTcpSocket::readyRead,
				this,
				&HttpServer::dropIncoming);
		socket->readAll ();

		// Stored because Qt no longer gives the descriptor of an unconnected socket, while
		// clientDisconnected still has to report it.
		const auto descriptor = static_cast<int> (socket->socketDescriptor ());
		{
			QWriteLocker locker { &SocketsLock_ };
			Sockets_ [socket] = descriptor;
		}
		// Emitted after the lock is released and the entry is made, so a slot can already find the
		// client in GetClientDescriptors.
		emit gotClient (descriptor);
	}

	void HttpServer::dropIncoming ()
	{
		if (const auto socket = qobject_cast<QTcpSocket*> (sender ()))
			socket->readAll ();
	}

	void HttpServer::WriteAnswer (QTcpSocket *socket, const QList<QByteArray>& lines)
	{
		QByteArray answer;
		for (const auto& line : lines)
			answer += line + "\r\n";
		// The empty line ends the header: one line "HTTP/1.0 200 OK" is sent as "HTTP/1.0 200
		// OK\r\n\r\n".
		answer += "\r\n";
		socket->write (answer);
	}

	void HttpServer::CloseAfterAnswer (QTcpSocket *socket, const QList<QByteArray>& lines)
	{
		// The timer still runs when an overlong line was refused; after a complete line it is gone
		// already, and deleting null does nothing.
		delete socket->findChild<QTimer*> (RequestTimerName);
		// Closing with bytes unread would reset the connection before the answer arrives.
		socket->readAll ();
		WriteAnswer (socket, lines);
		// write() may only fill Qt's buffer, so the socket is deleted on bytesWritten and not
		// right here.
		connect (socket,
				&QTcpSocket::bytesWritten,
				socket,
				&QObject::deleteLater);
	}

	void HttpServer::handleDisconnected ()
	{
		const auto socket = qobject_cast<QTcpSocket*> (sender ());
		if (!socket)
			return;
		socket->deleteLater ();

		QWriteLocker locker { &SocketsLock_ };
		const auto pos = Sockets_.find (socket);
		// Connections that never became streams end here without a signal, so each
		// clientDisconnected matches an earlier gotClient; the filter's client count relies on
		// that.
		if (pos == Sockets_.end ())
			return;
		const auto descriptor = *pos;
		Sockets_.erase (pos);
		// The write lock is still held here, so a directly connected slot must not call
		// GetClientDescriptors or DropClient, which take the same lock.
		emit clientDisconnected (descriptor);
	}
}
