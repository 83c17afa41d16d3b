#pragma once

#include <functional>
#include <memory>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <tests/support/oauth/loopbackoauth2service.h>

namespace Velnor::TestSupport
{
	/** An in-memory Dropbox (REST API version 1) on one TLS loopback server, with its
	 * OAuth 2 service ("/1/oauth2/authorize", which shows the code, and "/1/oauth2/token")
	 * on the same host.
	 *
	 * Calls need "access_token" in the query: a token the OAuth service granted or one
	 * given to AcceptToken. Served: GET "/1/account/info"; GET "/1/metadata/dropbox"
	 * ("path"); POST "/1/fileops/copy", "/1/fileops/move" ("root", "from_path",
	 * "to_path"), "/1/fileops/delete", "/1/fileops/create_folder" ("root", "path");
	 * POST "/1/media/dropbox/<path>" and "/1/shares/dropbox/<path>"; GET "/1/files/dropbox/<path>"
	 * (the contents); PUT "/1/files_put/dropbox/<path>", "/1/chunked_upload" ("upload_id" and
	 * "offset" after the first chunk) and "/1/commit_chunked_upload/dropbox/<path>"
	 * ("upload_id"). Answers are JSON
	 * metadata objects as the service writes them; failures are objects with "error".
	 * Paths are compared with runs of "/" made one. Every call is recorded as received,
	 * its URL path and query values decoded.
	 */
	class LoopbackDropboxService : public QObject
	{
		Q_OBJECT
	public:
		static const QByteArray ClientId;
		static const QByteArray ClientSecret;

		struct Call
		{
			QByteArray Method_;
			/** The URL path, percent-decoded. */
			QString Path_;
			/** The query's names and values in order, decoded. */
			LoopbackOAuth2Service::Fields_t Query_;
			QByteArray ContentType_;
			QByteArray ContentLength_;
			qint64 BodySize_ = 0;

			QString Value (const QByteArray& name) const;
			QList<QByteArray> QueryNames () const;
		};

		struct Entry
		{
			bool IsDir_ = false;
			/** The contents, kept up to KeptDataLimit; larger files keep size and hash only. */
			QByteArray Data_;
			QByteArray Rev_;
			QDateTime Modified_;
			qint64 Size_ = 0;
			QByteArray Sha1_;
		};

		static constexpr qint64 KeptDataLimit = 1024 * 1024;
	private:
		LoopbackOAuth2Service OAuth_;
		QMap<QString, Entry> Entries_;
		QSet<QByteArray> Tokens_;
		QByteArray Uid_ = "42";
		QList<Call> Calls_;
		QHash<QString, QList<LoopbackHttpServer::Response>> Scripted_;
		int Revisions_ = 0;

		struct Session
		{
			qint64 Size_ = 0;
			std::shared_ptr<QCryptographicHash> Hash_;
			QByteArray Data_;
		};
		QHash<QString, Session> Sessions_;
		int SessionCount_ = 0;
		std::function<qint64 (qint64, qint64)> ChunkOffsetAnswer_;
	public:
		explicit LoopbackDropboxService (QObject *parent = nullptr);

		bool Start ();
		LoopbackOAuth2Service& GetOAuth ();
		LoopbackHttpServer& GetServer ();
		/** The scheme, host and port of every endpoint. */
		QString GetBaseUrl ();

		void AcceptToken (const QByteArray& token);
		void SetUid (const QByteArray& uid);

		/** Adds a folder (and the folders above it). */
		void AddFolder (const QString& path);
		void AddFile (const QString& path, const QByteArray& data);
		bool Exists (const QString& path) const;
		Entry GetEntry (const QString& path) const;
		/** The paths of the folder's children, in order. */
		QStringList Children (const QString& path) const;

		/** The next calls to the endpoint ("/1/fileops/copy", "/1/metadata", "/1/media",
		 * "/1/shares", "/1/account/info"...) get these answers, in order.
		 */
		void ScriptAnswers (const QString& endpoint, const QList<LoopbackHttpServer::Response>& answers);

		/** From now on "/1/chunked_upload" answers the offset the function gives for the
		 * call's "offset" (0 for the first chunk) and the size of its chunk, in place of the
		 * bytes the session holds, and checks no alignment: a service out of step, or stuck.
		 */
		void SetChunkOffsetAnswer (std::function<qint64 (qint64 offset, qint64 chunk)> answer);

		const QList<Call>& GetCalls () const;
		void ClearCalls ();

		/** The path with runs of "/" made one, without a trailing one, "/" for the root. */
		static QString Normalize (const QString& path);
		static LoopbackHttpServer::Response Json (int status, const QVariant& value);
	private:
		LoopbackHttpServer::Response Handle (const LoopbackHttpServer::Request&);
		LoopbackHttpServer::Response Serve (const Call&, const LoopbackHttpServer::Request&);
		LoopbackHttpServer::Response Upload (const Call&, const LoopbackHttpServer::Request&);
		QVariantMap Metadata (const QString& path) const;
		QString Endpoint (const QString& path) const;
		void Store (const QString& path, Entry entry);
		void Remove (const QString& path);
	};
}
