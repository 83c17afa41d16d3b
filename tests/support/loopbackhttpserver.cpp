#include "loopbackhttpserver.h"
#include <util/util/signature.h>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtDebug>

namespace Velnor::TestSupport
{
	namespace
	{
		const int MaxHeaderSize = 64 * 1024;
		const int MaxChunkLineSize = 1024;

		// A missing test file ends the program, so callers need not check for empty data.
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
			// Replaces the plain socket QTcpServer would make. The certificate and key must be set
			// before the handshake starts. The socket is queued at once, and its readyRead later
			// delivers decrypted data, so the code after this is the same for both transports.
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

		// The phrase is only informative: an unlisted status such as 418 goes out as "418 Status".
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
			case 413:
				return "Payload Too Large";
			case 500:
				return "Internal Server Error";
			default:
				return "Status";
			}
		}

		// Ignores case and returns the first match; an absent header gives a null array.
		QByteArray FindHeader (const LoopbackHttpServer::Headers_t& headers, const QByteArray& name)
		{
			const auto& lower = name.toLower ();
			for (const auto& header : headers)
				if (header.first.toLower () == lower)
					return header.second;
			return {};
		}

		/* The status line and headers; the body's length, or the chunked coding
		 * when the body is streamed. A HEAD answer announces the length without
		 * the body.
		 */
		QByteArray MakeHead (int status,
				const QByteArray& body,
				const LoopbackHttpServer::Headers_t& headers,
				bool chunked)
		{
			QByteArray out = "HTTP/1.1 " + QByteArray::number (status) + ' ' + GetReason (status) + "\r\n";
			bool hasType = false;
			for (const auto& header : headers)
			{
				const auto& lower = header.first.toLower ();
				// These three are set below to match what is really sent, so an answer's own
				// values for them are dropped.
				if (lower == "content-length" || lower == "connection" || lower == "transfer-encoding")
					continue;
				hasType = hasType || lower == "content-type";
				out += header.first + ": " + header.second + "\r\n";
			}
			if (!hasType && (!body.isEmpty () || chunked))
				out += "Content-Type: application/octet-stream\r\n";
			if (chunked)
				out += "Transfer-Encoding: chunked\r\n";
			else
				out += "Content-Length: " + QByteArray::number (body.size ()) + "\r\n";
			out += "Connection: close\r\n\r\n";
			return out;
		}

		// The size is in hexadecimal: 26 bytes are sent as "1a", a line break, the data and a line
		// break. Empty data would produce the chunk that ends the body, so callers leave it out.
		QByteArray MakeChunk (const QByteArray& data)
		{
			return QByteArray::number (data.size (), 16) + "\r\n" + data + "\r\n";
		}

		void SendAndClose (QTcpSocket *socket, int status)
		{
			socket->write (MakeHead (status, {}, {}, false));
			// The socket sends what is still queued before it closes.
			socket->disconnectFromHost ();
		}

		/* The parameter's value in a header like Content-Disposition or Content-Type,
		 * as sent: a quoted value without its quotes, a token as it stands.
		 */
		QByteArray GetParameter (const QByteArray& header, const QByteArray& name, bool *found = nullptr)
		{
			// Lets the caller tell an absent parameter from one with an empty value. The name must
			// be given in lower case, since only the header's key is lowered.
			if (found)
				*found = false;
			int pos = header.indexOf (';');
			while (pos >= 0 && pos < header.size ())
			{
				++pos;
				while (pos < header.size () && (header [pos] == ' ' || header [pos] == '\t'))
					++pos;
				const auto eq = header.indexOf ('=', pos);
				if (eq < 0)
					return {};
				const auto& key = header.mid (pos, eq - pos).trimmed ().toLower ();
				QByteArray value;
				int next = 0;
				if (eq + 1 < header.size () && header [eq + 1] == '"')
				{
					const auto close = header.indexOf ('"', eq + 2);
					if (close < 0)
						return {};
					value = header.mid (eq + 2, close - eq - 2);
					// The search resumes at the closing quote, so a semicolon inside the quotes
					// does not split the value: name="a;b"; filename=x gives a;b and then x.
					next = header.indexOf (';', close);
				}
				else
				{
					next = header.indexOf (';', eq);
					value = header.mid (eq + 1, next < 0 ? -1 : next - eq - 1).trimmed ();
				}
				if (key == name)
				{
					if (found)
						*found = true;
					return value;
				}
				pos = next;
			}
			return {};
		}

		LoopbackHttpServer::Headers_t ParseHeaderLines (const QList<QByteArray>& lines)
		{
			LoopbackHttpServer::Headers_t result;
			for (const auto& rawLine : lines)
			{
				// Trimming removes the carriage return left by the split at line feeds. Lines
				// without a name before the colon are skipped.
				const auto& line = rawLine.trimmed ();
				const auto colon = line.indexOf (':');
				if (colon <= 0)
					continue;
				result.append ({ line.left (colon).trimmed (), line.mid (colon + 1).trimmed () });
			}
			return result;
		}
	}

	// What has been received of one request. It lives from the accept until the request is
	// complete or refused, or the client disconnects; the socket may outlive it while the answer
	// is sent.
	struct LoopbackHttpServer::Connection
	{
		QByteArray Buffer_;
		bool InBody_ = false;
		Request Request_;
		bool Chunked_ = false;
		// Bytes still to come: of the whole body with a Content-Length, of the current chunk with
		// the chunked coding.
		qint64 Remaining_ = 0;
		enum class ChunkState
		{
			SizeLine,
			Data,
			DataEnd,
			Trailers
		} ChunkState_ = ChunkState::SizeLine;
		// Null as long as the body fits in memory; see AppendBody.
		std::unique_ptr<QFile> File_;
	};

	QByteArray LoopbackHttpServer::Part::GetHeader (const QByteArray& name) const
	{
		return FindHeader (Headers_, name);
	}

	// Gives either all parts or none: a body that breaks off before the closing delimiter yields
	// an empty list. At the top of the loop pos is just behind a delimiter, where either "--" or
	// the end of the line follows.
	QList<LoopbackHttpServer::Part> LoopbackHttpServer::ParseMultipart (const QByteArray& contentType, const QByteArray& body)
	{
		if (!contentType.trimmed ().toLower ().startsWith ("multipart/form-data"))
			return {};
		const auto& boundary = GetParameter (contentType, "boundary");
		if (boundary.isEmpty ())
			return {};

		const auto& delimiter = "--" + boundary;
		const auto& separator = "\r\n" + delimiter;
		// The first delimiter may open the body without a line break before it.
		int pos = 0;
		if (body.startsWith (delimiter))
			pos = delimiter.size ();
		else
		{
			// Text before the first delimiter is skipped.
			pos = body.indexOf (separator);
			if (pos < 0)
				return {};
			pos += separator.size ();
		}

		QList<Part> parts;
		while (true)
		{
			if (body.mid (pos, 2) == "--")
				return parts;
			const auto lineEnd = body.indexOf ("\r\n", pos);
			if (lineEnd < 0)
				return {};
			const auto start = lineEnd + 2;
			const auto end = body.indexOf (separator, start);
			if (end < 0)
				return {};

			const auto& raw = body.mid (start, end - start);
			Part part;
			// The line break that ended the delimiter line is already consumed, so another one
			// here means a part without headers.
			if (raw.startsWith ("\r\n"))
				part.Body_ = raw.mid (2);
			else
			{
				const auto headerEnd = raw.indexOf ("\r\n\r\n");
				if (headerEnd < 0)
					return {};
				part.Headers_ = ParseHeaderLines (raw.left (headerEnd).split ('\n'));
				part.Body_ = raw.mid (headerEnd + 4);
			}
			const auto& disposition = part.GetHeader ("Content-Disposition");
			part.Name_ = GetParameter (disposition, "name");
			bool hasFileName = false;
			const auto& fileName = GetParameter (disposition, "filename", &hasFileName);
			// FileName_ stays null only if the parameter is absent. An empty file name, which
			// browsers send for a file field left empty, is kept as empty but not null.
			if (hasFileName)
				part.FileName_ = fileName.isNull () ? QByteArray { "" } : fileName;
			parts << part;
			pos = end + separator.size ();
		}
	}

	QByteArray LoopbackHttpServer::Request::GetHeader (const QByteArray& name) const
	{
		return FindHeader (Headers_, name);
	}

	QByteArray LoopbackHttpServer::Request::GetPath () const
	{
		const auto query = Target_.indexOf ('?');
		return query < 0 ? Target_ : Target_.left (query);
	}

	LoopbackHttpServer::Response LoopbackHttpServer::HtmlPage (int status, const QByteArray& body)
	{
		return { status, "<html><body>" + body + "</body></html>", { { "Content-Type", "text/html; charset=utf-8" } } };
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
		// A repeated call keeps the port of the first one.
		if (Server_->isListening ())
			return true;

		// Port 0 lets the system choose a free port, so servers can run side by side; GetPort
		// tells which one it is.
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
		// The path is filled in last, so that a percent sequence in it, such as %20, is not taken
		// for a place marker. It has to bring its own leading slash.
		return QUrl { QStringLiteral ("%1://127.0.0.1:%2%3").arg (scheme).arg (GetPort ()).arg (pathAndQuery) };
	}

	QSslCertificate LoopbackHttpServer::GetTestCertificate ()
	{
		return QSslCertificate { ReadTlsFile ("loopback.crt"), QSsl::Pem };
	}

	// Changes the default configuration of the whole process, so it has to run before the client
	// sockets that need it are made. Repeated calls add the certificate once.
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
		// The key may include a query, and then answers just that target; Respond describes the
		// lookup.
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
		// One newConnection signal may stand for several waiting sockets, so the queue is emptied.
		while (const auto socket = Server_->nextPendingConnection ())
		{
			Connections_ [socket] = std::make_unique<Connection> ();
			connect (socket,
					&QTcpSocket::readyRead,
					this,
					[this, socket] { HandleData (socket); });
			connect (socket,
					&QTcpSocket::disconnected,
					this,
					[this, socket]
					{
						// Does nothing if the request was already taken. The socket is emitting
						// this signal, so it must be deleted later and not here.
						Connections_.erase (socket);
						socket->deleteLater ();
					});
		}
	}

	// False means the request must be refused. True has two meanings that InBody_ separates: the
	// head is parsed, or its end has not arrived yet and more data is needed. The size limit
	// applies to that second case, so a client cannot send an endless head.
	bool LoopbackHttpServer::ReadHead (Connection& conn)
	{
		const auto headerEnd = conn.Buffer_.indexOf ("\r\n\r\n");
		if (headerEnd < 0)
			return conn.Buffer_.size () <= MaxHeaderSize;

		const auto& lines = conn.Buffer_.left (headerEnd).split ('\n');
		const auto& requestLine = lines.value (0).trimmed ().split (' ');
		if (requestLine.size () != 3)
			return false;

		auto& request = conn.Request_;
		request.Method_ = requestLine.at (0);
		request.Target_ = requestLine.at (1);
		request.Version_ = requestLine.at (2);
		request.Headers_ = ParseHeaderLines (lines.mid (1));

		// The chunked coding wins over a length.
		conn.Chunked_ = request.GetHeader ("Transfer-Encoding").toLower ().contains ("chunked");
		if (!conn.Chunked_)
		{
			bool ok = true;
			const auto& lengthText = request.GetHeader ("Content-Length");
			// Without a length the body is taken as empty, and the request is complete with its
			// head.
			conn.Remaining_ = lengthText.isEmpty () ? 0 : lengthText.toLongLong (&ok);
			if (!ok || conn.Remaining_ < 0)
				return false;
		}
		// The read that completed the head may also hold the start of the body, which stays in the
		// buffer for ReadBody.
		conn.Buffer_.remove (0, headerEnd + 4);
		conn.InBody_ = true;
		return true;
	}

	// Adds decoded body bytes to memory, or to a file once the total would pass BodyInMemoryLimit.
	// False makes the caller refuse the request. BodySize_ counts the whole body wherever it is
	// kept, so the upper limit covers both.
	bool LoopbackHttpServer::AppendBody (Connection& conn, const QByteArray& data)
	{
		auto& request = conn.Request_;
		request.BodySize_ += data.size ();
		if (request.BodySize_ > MaxBodySize)
			return false;

		if (!conn.File_ && request.Body_.size () + data.size () > BodyInMemoryLimit)
		{
			if (!BodyDir_)
				BodyDir_ = std::make_unique<QTemporaryDir> ();
			// Connections can receive bodies at the same time with the same number of recorded
			// requests; the address of the connection keeps their files apart.
			const auto& path = BodyDir_->filePath ("body-" + QString::number (Requests_.size ()) +
					'-' + QString::number (reinterpret_cast<quintptr> (&conn), 16));
			conn.File_ = std::make_unique<QFile> (path);
			if (!conn.File_->open (QIODevice::WriteOnly) || conn.File_->write (request.Body_) != request.Body_.size ())
			{
				qWarning () << VELNOR_FUNC_INFO << "cannot write" << path;
				return false;
			}
			// From here on the body is only in the file: what memory held was written first, Body_
			// stays empty, and ParseMultipart will find no parts in it.
			request.BodyFile_ = path;
			request.Body_.clear ();
		}

		if (conn.File_)
			return conn.File_->write (data) == data.size ();
		request.Body_ += data;
		return true;
	}

	// Consumes what the buffer holds and says whether the body is complete. State stays in the
	// connection between calls, so the data may be cut anywhere. The chunked body "5", "hello",
	// "0" and an empty line goes through SizeLine, Data, DataEnd, SizeLine and Trailers, then is
	// Done.
	LoopbackHttpServer::BodyState LoopbackHttpServer::ReadBody (Connection& conn)
	{
		auto& buffer = conn.Buffer_;
		if (!conn.Chunked_)
		{
			// A declared length is checked up front, so an oversized body is refused before it is
			// received.
			if (conn.Remaining_ > MaxBodySize)
				return BodyState::TooLarge;
			const auto take = std::min<qint64> (conn.Remaining_, buffer.size ());
			if (!AppendBody (conn, buffer.left (take)))
				return BodyState::TooLarge;
			buffer.remove (0, take);
			conn.Remaining_ -= take;
			return conn.Remaining_ ? BodyState::NeedMore : BodyState::Done;
		}

		using ChunkState = Connection::ChunkState;
		while (true)
			switch (conn.ChunkState_)
			{
			case ChunkState::SizeLine:
			case ChunkState::Trailers:
			{
				const auto lineEnd = buffer.indexOf ("\r\n");
				// An unfinished line may wait for more data, but only up to the limit.
				if (lineEnd < 0)
					return buffer.size () > MaxChunkLineSize ? BodyState::Bad : BodyState::NeedMore;
				const auto line = buffer.left (lineEnd);
				buffer.remove (0, lineEnd + 2);
				if (conn.ChunkState_ == ChunkState::Trailers)
				{
					if (line.isEmpty ())
						return BodyState::Done;
					// Other trailer lines are dropped; the loop goes on to the next one.
					continue;
				}

				// A chunk extension is cut off: "1a;x=y" gives a size of 26.
				const auto semicolon = line.indexOf (';');
				const auto& sizeText = (semicolon < 0 ? line : line.left (semicolon)).trimmed ();
				bool ok = false;
				const auto size = sizeText.toLongLong (&ok, 16);
				// The number conversion accepts a sign, which a chunk size may not have, so signs
				// are refused separately.
				if (!ok || size < 0 || sizeText.startsWith ('-') || sizeText.startsWith ('+'))
					return BodyState::Bad;
				if (size > MaxBodySize)
					return BodyState::TooLarge;
				conn.Remaining_ = size;
				// A zero size ends the data, so the Data state is entered only with bytes still to
				// come.
				conn.ChunkState_ = size ? ChunkState::Data : ChunkState::Trailers;
				break;
			}
			case ChunkState::Data:
			{
				if (buffer.isEmpty ())
					return BodyState::NeedMore;
				const auto take = std::min<qint64> (conn.Remaining_, buffer.size ());
				if (!AppendBody (conn, buffer.left (take)))
					return BodyState::TooLarge;
				buffer.remove (0, take);
				conn.Remaining_ -= take;
				if (!conn.Remaining_)
					conn.ChunkState_ = ChunkState::DataEnd;
				break;
			}
			case ChunkState::DataEnd:
				if (buffer.size () < 2)
					return BodyState::NeedMore;
				if (!buffer.startsWith ("\r\n"))
					return BodyState::Bad;
				buffer.remove (0, 2);
				conn.ChunkState_ = ChunkState::SizeLine;
				break;
			}
	}

	void LoopbackHttpServer::HandleData (QTcpSocket *socket)
	{
		const auto pos = Connections_.find (socket);
		if (pos == Connections_.end ())
		{
			// The request of this socket was already taken or refused; later bytes are discarded,
			// and no second request is read.
			socket->readAll ();
			return;
		}

		auto& conn = *pos->second;
		conn.Buffer_ += socket->readAll ();

		auto refuse = [&] (int status)
		{
			// This destroys the object conn refers to, so callers must return right after it.
			Connections_.erase (pos);
			SendAndClose (socket, status);
		};

		if (!conn.InBody_)
		{
			if (!ReadHead (conn))
				return refuse (400);
			if (!conn.InBody_)
				return;
		}

		// Runs in the same call as the head, since a request without a body brings no further data
		// to trigger another one.
		switch (ReadBody (conn))
		{
		case BodyState::NeedMore:
			return;
		case BodyState::Bad:
			return refuse (400);
		case BodyState::TooLarge:
			return refuse (413);
		case BodyState::Done:
			break;
		}

		// Moved out because erasing the connection destroys it. The file is closed first, so that
		// its last bytes are written before a handler reads it.
		auto request = std::move (conn.Request_);
		if (conn.File_)
			conn.File_->close ();
		// Nothing more is read from this connection.
		Connections_.erase (pos);

		request.Parts_ = ParseMultipart (request.GetHeader ("Content-Type"), request.Body_);
		// Recorded before the answer, so a handler already finds the request in GetRequests. The
		// signal comes after Respond, though a delayed or chunked answer may still be under way by
		// then.
		Requests_ << request;
		Respond (socket, request);
		emit requestReceived ();
	}

	void LoopbackHttpServer::Respond (QTcpSocket *socket, const Request& request)
	{
		// The full target is tried first, then the path without its query, then the handler, and
		// at last a 404. For "/a?x=1" an answer set for "/a?x=1" wins over one set for "/a", and
		// either wins over the handler.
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

		const bool withBody = request.Method_ != "HEAD";
		if (response.DelayMs_ <= 0)
			return Send (socket, response, withBody);

		// With the socket as context the timer is dropped if the socket is deleted first. The
		// response is captured by value because the local one is gone by then.
		QTimer::singleShot (response.DelayMs_, socket,
				[this, socket, response, withBody] { Send (socket, response, withBody); });
	}

	void LoopbackHttpServer::Send (QTcpSocket *socket, const Response& response, bool withBody)
	{
		// The client may have left during the delay.
		if (socket->state () != QAbstractSocket::ConnectedState)
			return;
		if (response.Drop_)
		{
			// Closes at once without an answer, to play a failing server.
			socket->abort ();
			return;
		}

		const bool chunked = !response.Chunks_.isEmpty ();
		socket->write (MakeHead (response.Status_, response.Body_, response.Headers_, chunked));
		if (!withBody)
		{
			socket->disconnectFromHost ();
			return;
		}
		if (!chunked)
		{
			socket->write (response.Body_);
			socket->disconnectFromHost ();
			return;
		}

		// With chunks set, the plain body goes out as the first chunk.
		if (!response.Body_.isEmpty ())
			socket->write (MakeChunk (response.Body_));
		SendChunks (socket, response.Chunks_, response.ChunkPauseMs_);
	}

	// Sends one chunk per call and reschedules itself with the rest, so the event loop runs
	// between chunks. Once the list is empty, the zero-size chunk ends the body: two chunks with a
	// 10 ms pause end after about 20 ms.
	void LoopbackHttpServer::SendChunks (QTcpSocket *socket, QList<QByteArray> chunks, int pauseMs)
	{
		if (socket->state () != QAbstractSocket::ConnectedState)
			return;
		if (chunks.isEmpty ())
		{
			socket->write ("0\r\n\r\n");
			socket->disconnectFromHost ();
			return;
		}

		const auto& chunk = chunks.takeFirst ();
		// An empty entry sends nothing, as it would end the body early, but its pause still
		// applies.
		if (!chunk.isEmpty ())
			socket->write (MakeChunk (chunk));
		// Pushes the chunk out now, so that the client can see it before the pause.
		socket->flush ();
		QTimer::singleShot (pauseMs, socket,
				[this, socket, chunks, pauseMs] { SendChunks (socket, chunks, pauseMs); });
	}
}
