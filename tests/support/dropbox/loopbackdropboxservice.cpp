/*
 * Answers a small set of REST calls from a map of paths to entries held in memory. Requests the
 * OAuth service passes on come to Handle, which records them, checks the token, gives out a
 * scripted answer if one is waiting and otherwise lets Serve work on the entries; PUT requests go
 * on to Upload. The keys of Entries_ are normalised paths, and Store gives each entry it writes a
 * new revision. Chunked uploads gather in Sessions_ until a commit turns the session into an
 * entry.
 */
#include "loopbackdropboxservice.h"
#include <QFile>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace Velnor::TestSupport
{
	const QByteArray LoopbackDropboxService::ClientId = "loopbackclient1";
	const QByteArray LoopbackDropboxService::ClientSecret = "loopbacksecret1";

	QString LoopbackDropboxService::Call::Value (const QByteArray& name) const
	{
		return QString::fromUtf8 (LoopbackOAuth2Service::FieldValue (Query_, name));
	}

	QList<QByteArray> LoopbackDropboxService::Call::QueryNames () const
	{
		QList<QByteArray> result;
		for (const auto& field : Query_)
			result << field.first;
		return result;
	}

	LoopbackDropboxService::LoopbackDropboxService (QObject *parent)
	: QObject { parent }
	, OAuth_ { ClientId, ClientSecret, QUrl {}, LoopbackHttpServer::Transport::Tls }
	{
		OAuth_.SetPaths ("/1/oauth2/authorize", "/1/oauth2/token");
		OAuth_.SetOtherHandler ([this] (const LoopbackHttpServer::Request& request) { return Handle (request); });
		// The root is entered directly because the recursion in AddFolder stops below it. Without
		// this entry, metadata for "/" would be answered as not found.
		Entries_ ["/"] = { true, {}, "0", QDateTime::currentDateTimeUtc () };
	}

	bool LoopbackDropboxService::Start ()
	{
		return OAuth_.Start ();
	}

	LoopbackOAuth2Service& LoopbackDropboxService::GetOAuth ()
	{
		return OAuth_;
	}

	LoopbackHttpServer& LoopbackDropboxService::GetServer ()
	{
		return OAuth_.GetServer ();
	}

	QString LoopbackDropboxService::GetBaseUrl ()
	{
		// The URL is asked for with the path "/", which is then removed, so that an endpoint such
		// as "/1/account/info" can be appended as it is.
		return GetServer ().GetUrl ("/").toString (QUrl::RemovePath);
	}

	void LoopbackDropboxService::AcceptToken (const QByteArray& token)
	{
		Tokens_ << token;
	}

	void LoopbackDropboxService::SetUid (const QByteArray& uid)
	{
		Uid_ = uid;
	}

	// For example "a//b/" becomes "a/b/", then "/a/b/", then "/a/b". An empty path becomes "/",
	// which the size check keeps from being chopped to nothing.
	QString LoopbackDropboxService::Normalize (const QString& path)
	{
		auto result = path;
		result.replace (QRegularExpression { "/+" }, "/");
		if (!result.startsWith ('/'))
			result.prepend ('/');
		if (result.size () > 1 && result.endsWith ('/'))
			result.chop (1);
		return result;
	}

	// Expects a normalised path, since lookups use normalised keys, and replaces an entry already
	// there. The revision and time in the passed entry are overwritten: the first call gives
	// revision "1e1d" and 08:00:01, the tenth "ae1d" and 08:00:10. Seconds wrap at 60, so times do
	// not order entries reliably, while the revision counter keeps growing.
	void LoopbackDropboxService::Store (const QString& path, Entry entry)
	{
		entry.Rev_ = QByteArray::number (++Revisions_, 16) + "e1d";
		entry.Modified_ = QDateTime { { 2026, 12, 27 }, { 8, 0, Revisions_ % 60 }, Qt::UTC };
		Entries_ [path] = entry;
	}

	// Creates missing parents first: "/a/b/c" recurses to "/a/b" and "/a", where the last slash is
	// at 0 and the recursion ends. Folders that exist keep their revision.
	void LoopbackDropboxService::AddFolder (const QString& path)
	{
		const auto& normal = Normalize (path);
		const auto slash = normal.lastIndexOf ('/');
		if (slash > 0)
			AddFolder (normal.left (slash));
		if (!Entries_.contains (normal))
			Store (normal, { true, {}, {}, {} });
	}

	void LoopbackDropboxService::AddFile (const QString& path, const QByteArray& data)
	{
		const auto& normal = Normalize (path);
		const auto slash = normal.lastIndexOf ('/');
		if (slash > 0)
			AddFolder (normal.left (slash));
		// The data is kept whatever its size; KeptDataLimit is applied to uploads only. A file
		// already at the path is replaced and gets a new revision.
		Store (normal, { false, data, {}, {}, data.size (), QCryptographicHash::hash (data, QCryptographicHash::Sha1) });
	}

	LoopbackDropboxService::Entry LoopbackDropboxService::GetEntry (const QString& path) const
	{
		return Entries_.value (Normalize (path));
	}

	bool LoopbackDropboxService::Exists (const QString& path) const
	{
		return Entries_.contains (Normalize (path));
	}

	QStringList LoopbackDropboxService::Children (const QString& path) const
	{
		const auto& normal = Normalize (path);
		const auto& prefix = normal == "/" ? normal : normal + '/';
		QStringList result;
		// With the prefix "/a/", the key "/a/b" is a child, "/a/b/c" is not because "b/c" still
		// has a slash, and "/ab" does not match. The root is left out by name, as it would
		// otherwise count as its own child and make Remove recurse without end.
		for (auto i = Entries_.begin (); i != Entries_.end (); ++i)
			if (i.key () != "/" && i.key ().startsWith (prefix) && !i.key ().mid (prefix.size ()).contains ('/'))
				result << i.key ();
		return result;
	}

	void LoopbackDropboxService::Remove (const QString& path)
	{
		// Children returns a list of its own, so entries can be removed from the map while the
		// loop runs.
		for (const auto& child : Children (path))
			Remove (child);
		Entries_.remove (path);
	}

	void LoopbackDropboxService::ScriptAnswers (const QString& endpoint, const QList<LoopbackHttpServer::Response>& answers)
	{
		// Replaces answers still waiting for the endpoint; an empty list cancels them. The key
		// must be what Endpoint returns, so file contents are scripted under "/1/files/", with the
		// slash.
		Scripted_ [endpoint] = answers;
	}

	void LoopbackDropboxService::SetChunkOffsetAnswer (std::function<qint64 (qint64, qint64)> answer)
	{
		ChunkOffsetAnswer_ = std::move (answer);
	}

	const QList<LoopbackDropboxService::Call>& LoopbackDropboxService::GetCalls () const
	{
		return Calls_;
	}

	void LoopbackDropboxService::ClearCalls ()
	{
		Calls_.clear ();
	}

	LoopbackHttpServer::Response LoopbackDropboxService::Json (int status, const QVariant& value)
	{
		return { status, QJsonDocument::fromVariant (value).toJson (QJsonDocument::Compact),
				{ { "Content-Type", "application/json" } } };
	}

	QVariantMap LoopbackDropboxService::Metadata (const QString& path) const
	{
		// An unknown path would yield a default entry here, so callers check that the path exists
		// first.
		const auto& entry = Entries_.value (path);
		QVariantMap result
		{
			{ "path", path },
			{ "is_dir", entry.IsDir_ },
			{ "bytes", entry.Size_ },
			{ "rev", QString::fromLatin1 (entry.Rev_) },
			{ "modified", entry.Modified_.toString (Qt::ISODate) },
			{ "root", "dropbox" },
		};
		// A folder's hash is derived from its path alone and does not change with its contents.
		// The MIME type is matched by extension because there is no file on disk to look into.
		if (entry.IsDir_)
			result ["hash"] = QString::fromLatin1 (QByteArray::number (qHash (path), 16));
		else
			result ["mime_type"] = QMimeDatabase {}.mimeTypeForFile (path, QMimeDatabase::MatchExtension).name ();
		return result;
	}

	QString LoopbackDropboxService::Endpoint (const QString& path) const
	{
		// Endpoints with a file path in their URL are cut to the prefix, so
		// "/1/media/dropbox/a.txt" gives "/1/media"; others, such as "/1/fileops/copy", are their
		// own key.
		for (const auto& prefix : { "/1/media", "/1/shares", "/1/metadata", "/1/files_put", "/1/commit_chunked_upload", "/1/files/" })
			if (path.startsWith (prefix))
				return prefix;
		return path;
	}

	LoopbackHttpServer::Response LoopbackDropboxService::Handle (const LoopbackHttpServer::Request& request)
	{
		Call call;
		call.Method_ = request.Method_;
		call.Path_ = QString::fromUtf8 (QByteArray::fromPercentEncoding (request.GetPath ()));
		const auto query = request.Target_.indexOf ('?');
		call.Query_ = LoopbackOAuth2Service::DecodeForm (query < 0 ? QByteArray {} : request.Target_.mid (query + 1));
		call.ContentType_ = request.GetHeader ("Content-Type");
		call.ContentLength_ = request.GetHeader ("Content-Length");
		call.BodySize_ = request.BodySize_;
		// Recorded before the token check, so refused calls show up in GetCalls () too.
		Calls_ << call;

		const auto& token = LoopbackOAuth2Service::FieldValue (call.Query_, "access_token");
		if (!Tokens_.contains (token) && !OAuth_.IsAccessTokenValid (token))
			return Json (401, QVariantMap { { "error", "The given OAuth 2 access token doesn't exist or has expired." } });

		// Comes after the token check, so a refused call uses up no scripted answer. A scripted
		// answer replaces the real work: the entries stay as they were.
		auto& scripted = Scripted_ [Endpoint (call.Path_)];
		if (!scripted.isEmpty ())
			return scripted.takeFirst ();
		return Serve (call, request);
	}

	namespace
	{
		// Feeds the request's body, in memory or in its file, to the function.
		template<typename F>
		void ReadBody (const LoopbackHttpServer::Request& request, F&& f)
		{
			if (request.BodyFile_.isEmpty ())
			{
				f (request.Body_);
				return;
			}
			QFile file { request.BodyFile_ };
			if (!file.open (QIODevice::ReadOnly))
				return;
			// Reads in pieces of 1 MiB, so a large upload is not held in memory at once.
			while (!file.atEnd ())
				f (file.read (1024 * 1024));
		}
	}

	LoopbackHttpServer::Response LoopbackDropboxService::Upload (const Call& call, const LoopbackHttpServer::Request& request)
	{
		const auto& path = call.Path_;
		// Size and hash cover all bytes, but data is added only while the total is within
		// KeptDataLimit. For a 1.5 MiB body read from a file, the first 1 MiB piece is kept and
		// the second is not; store then sees the size above the limit and drops the partial data.
		const auto keep = [] (Session& session, const QByteArray& data)
		{
			session.Size_ += data.size ();
			session.Hash_->addData (data);
			if (session.Size_ <= KeptDataLimit)
				session.Data_ += data;
		};
		const auto store = [this] (const QString& target, const Session& session)
		{
			Store (target, { false, session.Size_ <= KeptDataLimit ? session.Data_ : QByteArray {}, {}, {},
					session.Size_, session.Hash_->result () });
			return Json (200, Metadata (target));
		};

		if (path.startsWith ("/1/files_put/dropbox/"))
		{
			Session session { 0, std::make_shared<QCryptographicHash> (QCryptographicHash::Sha1), {} };
			ReadBody (request, [&] (const QByteArray& data) { keep (session, data); });
			return store (Normalize (path.mid (QString { "/1/files_put/dropbox/" }.size ())), session);
		}

		if (path == "/1/chunked_upload")
		{
			auto id = call.Value ("upload_id");
			if (id.isEmpty ())
			{
				id = "upload-" + QString::number (++SessionCount_);
				Sessions_ [id] = { 0, std::make_shared<QCryptographicHash> (QCryptographicHash::Sha1), {} };
			}
			else if (!Sessions_.contains (id))
				return Json (404, QVariantMap { { "error", "Unknown upload_id" } });
			auto& session = Sessions_ [id];
			const auto offset = call.Value ("offset").toLongLong ();
			// The query is asked again because id has been filled in by now, and a first chunk is
			// not checked. If the session holds 4096 bytes and the call says 0, the answer is 400
			// with offset 4096 and the session stays unchanged.
			if (!ChunkOffsetAnswer_ && offset != session.Size_ && call.Value ("upload_id").size ())
				return Json (400, QVariantMap { { "error", "Submitted input out of alignment" },
						{ "upload_id", id }, { "offset", session.Size_ } });
			const auto before = session.Size_;
			ReadBody (request, [&] (const QByteArray& data) { keep (session, data); });
			// The function gets the size of this chunk alone. Otherwise the answer is the
			// session's total: 4096 bytes held plus a chunk of 1000 gives 5096.
			const auto answered = ChunkOffsetAnswer_ ? ChunkOffsetAnswer_ (offset, session.Size_ - before) : session.Size_;
			return Json (200, QVariantMap { { "upload_id", id }, { "offset", answered },
					{ "expires", "2030-01-02T03:04:05Z" } });
		}

		if (path.startsWith ("/1/commit_chunked_upload/dropbox/"))
		{
			const auto& id = call.Value ("upload_id");
			if (!Sessions_.contains (id))
				return Json (400, QVariantMap { { "error", "Unknown upload_id" } });
			// Taking the session out ends it, so a second commit with the same ID is answered with
			// 400.
			const auto session = Sessions_.take (id);
			return store (Normalize (path.mid (QString { "/1/commit_chunked_upload/dropbox/" }.size ())), session);
		}

		return Json (404, QVariantMap { { "error", "Unknown call " + path } });
	}

	LoopbackHttpServer::Response LoopbackDropboxService::Serve (const Call& call, const LoopbackHttpServer::Request& request)
	{
		if (call.Method_ == "PUT")
			return Upload (call, request);

		const auto notFound = [] (const QString& path)
		{
			return Json (404, QVariantMap { { "error", "Path '" + path + "' not found" } });
		};
		const auto& path = call.Path_;

		if (path == "/1/account/info" && call.Method_ == "GET")
			return Json (200, QVariantMap
					{
						{ "uid", Uid_.toLongLong () },
						{ "display_name", "Loopback User" },
						{ "email", "user@example.org" },
					});

		if (path.startsWith ("/1/metadata/dropbox") && call.Method_ == "GET")
		{
			const auto& target = Normalize (call.Query_.isEmpty () || call.Value ("path").isNull () ?
					path.mid (QString { "/1/metadata/dropbox" }.size ()) : call.Value ("path"));
			if (!Entries_.contains (target))
				return notFound (target);
			auto metadata = Metadata (target);
			if (Entries_ [target].IsDir_)
			{
				// Goes one level deep: folders among the children are described without contents
				// of their own.
				QVariantList contents;
				for (const auto& child : Children (target))
					contents << Metadata (child);
				metadata ["contents"] = contents;
			}
			return Json (200, metadata);
		}

		if (path.startsWith ("/1/files/dropbox/") && call.Method_ == "GET")
		{
			const auto& target = Normalize (path.mid (QString { "/1/files/dropbox/" }.size ()));
			if (!Entries_.contains (target) || Entries_ [target].IsDir_)
				return notFound (target);
			// The body is empty for an upload that went over KeptDataLimit, as its data was not
			// kept.
			return { 200, Entries_ [target].Data_, { { "Content-Type", "application/octet-stream" } } };
		}

		// GET and PUT calls have been dealt with above, so what follows can rely on POST. An
		// unknown GET ends here with 405, not 404.
		if (call.Method_ != "POST")
			return Json (405, QVariantMap { { "error", "Method not allowed" } });

		if (path == "/1/fileops/copy" || path == "/1/fileops/move")
		{
			const auto& from = Normalize (call.Value ("from_path"));
			const auto& to = Normalize (call.Value ("to_path"));
			if (!Entries_.contains (from))
				return notFound (from);
			if (Entries_.contains (to))
				return Json (403, QVariantMap { { "error", "A file with that name already exists at path '" + to + "'." } });
			const auto copied = Entries_.value (from);
			// The subtree is collected before anything changes, because Remove deletes it and
			// Store must not alter the map during the loop. Copying "/a" to "/x" turns "/a/b/c"
			// into "/x" plus "/b/c"; the slash added to the source keeps "/ab" out.
			QList<QPair<QString, Entry>> below;
			for (auto i = Entries_.begin (); i != Entries_.end (); ++i)
				if (i.key ().startsWith (from + '/'))
					below.append ({ to + i.key ().mid (from.size ()), i.value () });
			if (path.endsWith ("move"))
				Remove (from);
			Store (to, copied);
			for (const auto& item : below)
				Store (item.first, item.second);
			return Json (200, Metadata (to));
		}

		if (path == "/1/fileops/delete")
		{
			const auto& target = Normalize (call.Value ("path"));
			if (!Entries_.contains (target) || target == "/")
				return notFound (target);
			// Read before Remove, since the entry is gone afterwards.
			auto metadata = Metadata (target);
			metadata ["is_deleted"] = true;
			Remove (target);
			return Json (200, metadata);
		}

		if (path == "/1/fileops/create_folder")
		{
			const auto& target = Normalize (call.Value ("path"));
			if (Entries_.contains (target))
				return Json (403, QVariantMap { { "error", "At path '" + target + "' there's already a folder." } });
			AddFolder (target);
			return Json (200, Metadata (target));
		}

		const auto linkOf = [&] (const char *prefix, const char *kind)
		{
			const auto& target = Normalize (path.mid (QString { prefix }.size ()));
			if (!Entries_.contains (target))
				return notFound (target);
			// The target starts with a slash and slashes are left unencoded, so for "/a b.txt" the
			// path handed over is "/media/a%20b.txt".
			const auto& url = GetServer ().GetUrl (QString { "/" } + kind + QString::fromLatin1 (QUrl::toPercentEncoding (target, "/")));
			return Json (200, QVariantMap
					{
						{ "url", url.toString () },
						{ "expires", "2030-01-02T03:04:05Z" },
					});
		};
		if (path.startsWith ("/1/media/dropbox/"))
			return linkOf ("/1/media/dropbox/", "media");
		if (path.startsWith ("/1/shares/dropbox/"))
			return linkOf ("/1/shares/dropbox/", "s");

		return Json (404, QVariantMap { { "error", "Unknown call " + path } });
	}
}
