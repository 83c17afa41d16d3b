#pragma once

#include <memory>
#include <QTcpSocket>

namespace Velnor::SORNEL::Pravel
{
	/** The streaming answer's header, its empty line included. */
	inline const QByteArray StreamHeader = "HTTP/1.0 200 OK\r\n"
			"Content-Type: audio/ogg\r\n"
			"Cache-Control: no-cache\r\n"
			"Server: Velnor SORNEL\r\n"
			"\r\n";

	/** A client of the stream on 127.0.0.1: sends GET / and keeps what arrives. */
	class StreamClient : public QObject
	{
		QTcpSocket Socket_;
	public:
		QByteArray Data_;

		explicit StreamClient (quint16 port)
		{
			connect (&Socket_,
					&QTcpSocket::readyRead,
					this,
					[this] { Data_ += Socket_.readAll (); });
			Socket_.connectToHost (QHostAddress::LocalHost, port);
			if (Socket_.waitForConnected (10000))
				Socket_.write ("GET / HTTP/1.0\r\n");
		}

		/** Bytes after the header. */
		QByteArray Audio () const
		{
			const auto pos = Data_.indexOf ("\r\n\r\n");
			return pos < 0 ? QByteArray {} : Data_.mid (pos + 4);
		}

		bool HasOgg () const
		{
			return Audio ().startsWith ("OggS");
		}

		bool IsConnected () const
		{
			return Socket_.state () == QAbstractSocket::ConnectedState;
		}

		void Leave ()
		{
			Socket_.disconnectFromHost ();
		}
	};
}
