#include "loopbackhttpserver.h"
#include <util/util/signature.h>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtDebug>

namespace Velnor::TestSupport
{
	namespace
	{
		const int MaxHeaderSize = 64 * 1024;
		const int MaxBodySize = 16 * 1024 * 1024;

		QByteArray ReadTlsFile (const QString& name)
		{
			QFile file { QStringLiteral (VELNOR_TLS_DATA "/") + name };
			if (!file.open (QIODevice::ReadOnly))
				qFatal ("cannot read %s", qPrintable (file.fileName ()));
			return file.readAll ();
		}

		// Hands out sockets that have started the server side of the handshake.
		class TlsServer : public QTcpServer
		{
			const QSslCertificate Cert_;
			const QSslKey Key_;
		public:
			explicit TlsServer (QObject *parent)
			: QTcpServer { parent }
			, Cert_ { LoopbackHttpServer::GetTestCertificate () }
			, Key_ { ReadTlsFile ("loopback.key"), QSsl::Rsa }
			{
			}
		protected:
			void incomingConnection (qintptr descriptor) override
			{
				const auto socket = new QSslSocket { this };
				if (!socket->setSocketDescriptor (descriptor))
				{
					delete socket;
					return;
				}
				socket->setLocalCertificate (Cert_);
				socket->setPrivateKey (Key_);
				addPendingConnection (socket);
				socket->startServerEncryption ();
			}
		};

		QByteArray GetReason (int status)
		{
			switch (status)
			{
			case 200:
				return "OK";
			case 201:
				return "Created";
			case 204:
				return "No Content";
			case 301:
				return "Moved Permanently";
			case 302:
				return "Found";
			case 400:
				return "Bad Request";
			case 401:
				return "Unauthorized";
			case 403:
				return "Forbidden";
			case 404:
				return "Not Found";
			case 407:
				return "Proxy Authentication Required";
			case 500:
				return "Internal Server Error";
			default:
				return "Status";
			}
		}

		/* A HEAD answer (withBody false) announces the body's length without
		 * sending the body.
		 */
		void SendAndClose (QTcpSocket *socket,
				int status,
				const QByteArray& body,
				const LoopbackHttpServer::Headers_t& headers,
				bool withBody = true)
		{
			QByteArray out = "HTTP/1.1 " + QByteArray::number (status) + ' ' + GetReason (status) + "\r\n";
			bool hasType = false;
			for (const auto& header : headers)
			{
				if (header.first.toLower () == "content-length" || header.first.toLower () == "connection")
					continue;
				hasType = hasType || header.first.toLower () == "content-type";
				out += header.first + ": " + header.second + "\r\n";
			}
			if (!hasType && !body.isEmpty ())
				out += "Content-Type: application/octet-stream\r\n";
			out += "Content-Length: " + QByteArray::number (body.size ()) + "\r\n";
			out += "Connection: close\r\n\r\n";
			if (withBody)
				out += body;

			socket->write (out);
			socket->disconnectFromHost ();
		}
	}

	QByteArray LoopbackHttpServer::Request::GetHeader (const QByteArray& name) const
	{
		const auto& lower = name.toLower ();
		for (const auto& header : Headers_)
			if (header.first.toLower () == lower)
				return header.second;
		return {};
	}

	LoopbackHttpServer::LoopbackHttpServer (QObject *parent)
	: LoopbackHttpServer { Transport::Plain, parent }
	{
	}

	LoopbackHttpServer::LoopbackHttpServer (Transport transport, QObject *parent)
	: QObject { parent }
	, Transport_ { transport }
	, Server_ { transport == Transport::Tls ? new TlsServer { this } : new QTcpServer { this } }
	{
		connect (Server_,
				&QTcpServer::newConnection,
				this,
				&LoopbackHttpServer::HandleConnection);
	}

	LoopbackHttpServer::~LoopbackHttpServer () = default;

	bool LoopbackHttpServer::Start ()
	{
		if (Server_->isListening ())
			return true;

		if (!Server_->listen (QHostAddress::LocalHost, 0))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot listen"
					<< Server_->errorString ();
			return false;
		}
		return true;
	}

	quint16 LoopbackHttpServer::GetPort () const
	{
		return Server_->serverPort ();
	}

	QUrl LoopbackHttpServer::GetUrl (const QString& pathAndQuery) const
	{
		const auto scheme = Transport_ == Transport::Tls ? "https" : "http";
		return QUrl { QStringLiteral ("%1://127.0.0.1:%2%3").arg (scheme).arg (GetPort ()).arg (pathAndQuery) };
	}

	QSslCertificate LoopbackHttpServer::GetTestCertificate ()
	{
		return QSslCertificate { ReadTlsFile ("loopback.crt"), QSsl::Pem };
	}

	void LoopbackHttpServer::TrustTestCertificate ()
	{
		auto conf = QSslConfiguration::defaultConfiguration ();
		auto cas = conf.caCertificates ();
		const auto& cert = GetTestCertificate ();
		if (cas.contains (cert))
			return;
		cas << cert;
		conf.setCaCertificates (cas);
		QSslConfiguration::setDefaultConfiguration (conf);
	}

	void LoopbackHttpServer::SetResponse (const QByteArray& path, const Response& response)
	{
		Responses_ [path] = response;
	}

	void LoopbackHttpServer::SetResponse (const QByteArray& path, const QByteArray& body, int status, const QByteArray& contentType)
	{
		SetResponse (path, Response { status, body, { { "Content-Type", contentType } } });
	}

	void LoopbackHttpServer::SetHandler (Handler_f handler)
	{
		Handler_ = std::move (handler);
	}

	const QList<LoopbackHttpServer::Request>& LoopbackHttpServer::GetRequests () const
	{
		return Requests_;
	}

	void LoopbackHttpServer::ClearRequests ()
	{
		Requests_.clear ();
	}

	void LoopbackHttpServer::HandleConnection ()
	{
		while (const auto socket = Server_->nextPendingConnection ())
		{
			connect (socket,
					&QTcpSocket::readyRead,
					this,
					[this, socket] { HandleData (socket); });
			connect (socket,
					&QTcpSocket::disconnected,
					this,
					[this, socket]
					{
						Buffers_.remove (socket);
						socket->deleteLater ();
					});
		}
	}

	void LoopbackHttpServer::HandleData (QTcpSocket *socket)
	{
		if (!Buffers_.contains (socket) && socket->state () != QAbstractSocket::ConnectedState)
			return;

		auto& buffer = Buffers_ [socket];
		buffer += socket->readAll ();

		const auto headerEnd = buffer.indexOf ("\r\n\r\n");
		if (headerEnd < 0)
		{
			if (buffer.size () > MaxHeaderSize)
			{
				Buffers_.remove (socket);
				SendAndClose (socket, 400, {}, {});
			}
			return;
		}

		const auto& lines = buffer.left (headerEnd).split ('\n');
		const auto& requestLine = lines.value (0).trimmed ().split (' ');
		if (requestLine.size () != 3)
		{
			Buffers_.remove (socket);
			SendAndClose (socket, 400, {}, {});
			return;
		}

		Request request;
		request.Method_ = requestLine.at (0);
		request.Target_ = requestLine.at (1);
		request.Version_ = requestLine.at (2);
		for (int i = 1; i < lines.size (); ++i)
		{
			const auto& line = lines.at (i).trimmed ();
			const auto colon = line.indexOf (':');
			if (colon <= 0)
				continue;
			request.Headers_.append ({ line.left (colon).trimmed (), line.mid (colon + 1).trimmed () });
		}

		bool ok = true;
		const auto& lengthText = request.GetHeader ("Content-Length");
		const auto length = lengthText.isEmpty () ? 0 : lengthText.toInt (&ok);
		if (!ok || length < 0 || length > MaxBodySize)
		{
			Buffers_.remove (socket);
			SendAndClose (socket, 400, {}, {});
			return;
		}

		const auto bodyStart = headerEnd + 4;
		if (buffer.size () - bodyStart < length)
			return;

		request.Body_ = buffer.mid (bodyStart, length);
		Buffers_.remove (socket);

		Requests_ << request;
		Respond (socket, request);
		emit requestReceived ();
	}

	void LoopbackHttpServer::Respond (QTcpSocket *socket, const Request& request)
	{
		auto pos = Responses_.constFind (request.Target_);
		if (pos == Responses_.constEnd ())
		{
			const auto query = request.Target_.indexOf ('?');
			if (query >= 0)
				pos = Responses_.constFind (request.Target_.left (query));
		}

		Response response;
		if (pos != Responses_.constEnd ())
			response = *pos;
		else if (Handler_)
			response = Handler_ (request);
		else
			response = Response { 404, "not found", { { "Content-Type", "text/plain" } } };

		SendAndClose (socket, response.Status_, response.Body_, response.Headers_, request.Method_ != "HEAD");
	}
}
