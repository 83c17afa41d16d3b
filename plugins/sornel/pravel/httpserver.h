#pragma once

#include <QMap>
#include <QObject>
#include <QReadWriteLock>

class QTcpServer;
class QTcpSocket;

namespace Velnor::SORNEL::Pravel
{
	/** The HTTP/1.0 server of a streaming filter: one request line per connection; GET /
	 * gets the streaming header and hands the socket's descriptor to the filter, whose sink
	 * writes the audio to it.
	 *
	 * A connection without its line after RequestTimeout, or with a line over
	 * MaxRequestLineLength bytes, is closed (the latter after a 400 answer). What a
	 * streaming client sends later is read and dropped.
	 */
	class HttpServer : public QObject
	{
		Q_OBJECT

		QTcpServer * const Server_;
		mutable QReadWriteLock SocketsLock_;
		QMap<QTcpSocket*, int> Sockets_;
	public:
		/** How long a connection may take to send its request line. */
		static constexpr int RequestTimeout = 10000;

		explicit HttpServer (QObject *parent);

		/** (Re)starts listening on the address and port, unless already there. */
		void SetAddress (const QString& address, int port);

		QList<int> GetClientDescriptors () const;
		/** Closes a streaming connection at once, resetting it (a client the sink gave
		 * up on); clientDisconnected follows.
		 */
		void DropClient (int descriptor);
		/** The port listened on, 0 while not listening. */
		quint16 GetServerPort () const;
	private:
		void HandleRequest (QTcpSocket*);
		void WriteAnswer (QTcpSocket*, const QList<QByteArray>& lines);
		void CloseAfterAnswer (QTcpSocket*, const QList<QByteArray>& lines);
	private slots:
		void handleNewConnection ();
		void tryReadLine ();
		void handleDisconnected ();
		void dropIncoming ();
	signals:
		void gotClient (int descriptor);
		void clientDisconnected (int descriptor);
	};
}
