#pragma once

#include <functional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

class QSslCertificate;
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
	 * Used as an HTTP proxy, it sees absolute targets ("http://host/path"),
	 * which a handler answers (407 with "Proxy-Authenticate", for instance).
	 */
	class LoopbackHttpServer : public QObject
	{
		Q_OBJECT
	public:
		using Headers_t = QList<QPair<QByteArray, QByteArray>>;

		struct Request
		{
			QByteArray Method_;
			/** The request target as sent: path and query.
			 */
			QByteArray Target_;
			QByteArray Version_;
			Headers_t Headers_;
			QByteArray Body_;

			/** The first value of the header (case-insensitive name), or empty.
			 */
			QByteArray GetHeader (const QByteArray& name) const;
		};

		struct Response
		{
			int Status_ = 200;
			QByteArray Body_;
			Headers_t Headers_;
		};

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
		QHash<QTcpSocket*, QByteArray> Buffers_;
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
		void Respond (QTcpSocket *socket, const Request& request);
	signals:
		void requestReceived ();
	};
}
