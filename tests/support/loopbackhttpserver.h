#pragma once

#include <functional>
#include <map>
#include <memory>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

class QSslCertificate;
class QTemporaryDir;
class QTcpServer;
class QTcpSocket;

namespace Velnor::TestSupport
{
	/** A scripted HTTP/1.1 server on 127.0.0.1 and a random free port.
	 *
	 * Responses are set per path (the request target with its query first,
	 * then without); unknown paths get 404. Every request is recorded. Each
	 * response closes its connection.
	 *
	 * Request bodies come with a length or in the chunked coding; a body above
	 * BodyInMemoryLimit goes to a file of the server's, and a multipart/form-data
	 * body in memory is split into its parts. A response may wait before it is
	 * sent and may stream its body in chunks.
	 *
	 * Used as an HTTP proxy, it sees absolute targets ("http://host/path"),
	 * which a handler answers (407 with "Proxy-Authenticate", for instance).
	 */
	class LoopbackHttpServer : public QObject
	{
		Q_OBJECT
	public:
		using Headers_t = QList<QPair<QByteArray, QByteArray>>;

		/** Bodies above this size go to a file instead of Request::Body_. */
		static constexpr qint64 BodyInMemoryLimit = 16 * 1024 * 1024;
		/** Bodies above this size are refused with 413. */
		static constexpr qint64 MaxBodySize = 1024LL * 1024 * 1024;

		/** A part of a multipart/form-data body. */
		struct Part
		{
			Headers_t Headers_;
			/** The name and file name of its Content-Disposition as sent, without
			 * the quotes; a null file name when there is none.
			 */
			QByteArray Name_;
			QByteArray FileName_;
			QByteArray Body_;

			QByteArray GetHeader (const QByteArray& name) const;
		};

		struct Request
		{
			QByteArray Method_;
			/** The request target as sent: path and query.
			 */
			QByteArray Target_;
			QByteArray Version_;
			Headers_t Headers_;
			/** The body, decoded from the chunked coding; empty when it went to BodyFile_.
			 */
			QByteArray Body_;
			qint64 BodySize_ = 0;
			/** The file that holds a body above BodyInMemoryLimit, removed with the server.
			 */
			QString BodyFile_;
			/** The parts of a multipart/form-data body held in memory.
			 */
			QList<Part> Parts_;

			/** The first value of the header (case-insensitive name), or empty.
			 */
			QByteArray GetHeader (const QByteArray& name) const;

			/** The target without its query.
			 */
			QByteArray GetPath () const;
		};

		struct Response
		{
			int Status_ = 200;
			QByteArray Body_;
			Headers_t Headers_;
			/** The time the answer waits before it is sent.
			 */
			int DelayMs_ = 0;
			/** With chunks, the body goes in the chunked coding: Body_ first, then
			 * each chunk, ChunkPauseMs_ apart.
			 */
			QList<QByteArray> Chunks_ {};
			int ChunkPauseMs_ = 0;
			/** Closes the connection without an answer. */
			bool Drop_ = false;
		};

		/** A UTF-8 HTML page with the body's markup.
		 */
		static Response HtmlPage (int status, const QByteArray& body);

		/** Splits a multipart/form-data body; nothing for another type or a broken body.
		 */
		static QList<Part> ParseMultipart (const QByteArray& contentType, const QByteArray& body);

		using Handler_f = std::function<Response (const Request&)>;
		enum class Transport
		{
			Plain,
			Tls
		};
	private:
		const Transport Transport_;
		QTcpServer * const Server_;
		QHash<QByteArray, Response> Responses_;
		Handler_f Handler_;
		QList<Request> Requests_;
		struct Connection;
		std::map<QTcpSocket*, std::unique_ptr<Connection>> Connections_;
		std::unique_ptr<QTemporaryDir> BodyDir_;
	public:
		explicit LoopbackHttpServer (QObject *parent = nullptr);
		explicit LoopbackHttpServer (Transport transport, QObject *parent = nullptr);
		~LoopbackHttpServer () override;

		/** Starts listening; false (after a warning) when it cannot.
		 */
		bool Start ();

		quint16 GetPort () const;

		/** The URL of the path on this server, like "/file.txt?x=1"; https with TLS.
		 */
		QUrl GetUrl (const QString& pathAndQuery) const;

		void SetResponse (const QByteArray& path, const Response& response);
		void SetResponse (const QByteArray& path,
				const QByteArray& body,
				int status = 200,
				const QByteArray& contentType = "text/plain");

		/** Answers every request for which no response is set.
		 */
		void SetHandler (Handler_f handler);

		/** The certificate of TLS servers.
		 */
		static QSslCertificate GetTestCertificate ();

		/** Adds the certificate to the CA certificates of this process's default
		 * SSL configuration, so that every client made afterwards trusts TLS servers.
		 */
		static void TrustTestCertificate ();

		const QList<Request>& GetRequests () const;
		void ClearRequests ();
	private:
		void HandleConnection ();
		void HandleData (QTcpSocket *socket);
		bool ReadHead (Connection&);
		enum class BodyState
		{
			NeedMore,
			Done,
			Bad,
			TooLarge
		};
		BodyState ReadBody (Connection&);
		bool AppendBody (Connection&, const QByteArray&);
		void Respond (QTcpSocket *socket, const Request& request);
		void Send (QTcpSocket *socket, const Response& response, bool withBody);
		void SendChunks (QTcpSocket *socket, QList<QByteArray> chunks, int pauseMs);
	signals:
		void requestReceived ();
	};
}
