/*
 * Turns operations on an account's files into HTTP requests to Dropbox and the answers into
 * signals. An operation checks its paths and enqueues a call that sends the request; the handler
 * connected to the reply finds it with sender (), takes what was stored for it in the Reply2...
 * maps and reads the JSON body. Files below SimpleUploadLimit go in a single request, while larger
 * ones alternate between RequestChunkUpload and handleChunkUploadFinished until the commit is
 * answered. Context_ may be null, so the operations test it before anything uses it.
 */
#include "drivemanager.h"
#include <QJsonDocument>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/sys/filebodydevice.h>
#include <util/util/json.h>
#include <util/util/signature.h>
#include <util/xpc/util.h>
#include "account.h"
#include "chunkiodevice.h"

namespace Velnor::Cumbrel::Brunnel
{
	namespace
	{
		// "/Docs/a.txt" gives "a.txt"; a path without a slash comes back whole, as lastIndexOf ()
		// is -1 then.
		QString FileNameOf (const QString& path)
		{
			return path.mid (path.lastIndexOf ('/') + 1);
		}
	}

	// The account is also the QObject parent, so it deletes the manager with itself and Account_
	// needs no ownership here.
	DriveManager::DriveManager (Account *account, ServiceContext_ptr context)
	: QObject { account }
	, Account_ { account }
	, Context_ { std::move (context) }
	{
	}

	// Only scheme, host and port are taken from the host URL. Names and values are encoded by
	// hand, so that a "+" or "&" in a file name stays part of it: "a+b&c" becomes "a%2Bb%26c". In
	// the path "/" is left alone, as it separates the segments.
	QUrl DriveManager::MakeUrl (const QUrl& host, const QString& path, const QList<QPair<QString, QString>>& query)
	{
		auto text = host.toEncoded (QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment) +
				QUrl::toPercentEncoding (path, "/");
		for (int i = 0; i < query.size (); ++i)
			text += (i ? '&' : '?') + QUrl::toPercentEncoding (query.at (i).first) + '=' + QUrl::toPercentEncoding (query.at (i).second);
		return QUrl::fromEncoded (text, QUrl::StrictMode);
	}

	// Only whole segments count: "/a/../b" is caught, while "/a..b/.c" passes. Dot segments in a
	// URL path are resolved by the usual URL rules, so the request could reach another item than
	// the one named.
	bool DriveManager::HasDotSegment (const QString& path)
	{
		const auto& segments = path.split ('/');
		return segments.contains (".") || segments.contains ("..");
	}

	QString DriveManager::RefusedPathText (const QString& path)
	{
		return tr ("The path %1 is not sent to DropBox: it holds a \".\" or \"..\" part.").arg (path);
	}

	// Stops at the first refused path, so the user gets one notification for an operation. On
	// false the caller must send nothing. An empty path, which stands for the root, passes.
	bool DriveManager::AcceptPaths (const QStringList& paths) const
	{
		for (const auto& path : paths)
		{
			if (!HasDotSegment (path))
				continue;

			qWarning () << VELNOR_FUNC_INFO
					<< "refusing the path"
					<< path;
			const auto em = Context_ && Context_->Proxy_ ? Context_->Proxy_->GetEntityManager () : nullptr;
			if (em)
				em->HandleEntity (Util::MakeNotification ("Cumbrel", RefusedPathText (path), PriorityWarning));
			return false;
		}
		return true;
	}

	// The returned guard runs the first queued call when it is destroyed, provided the queue was
	// empty when the guard was made.
	std::shared_ptr<void> DriveManager::MakeRunnerGuard ()
	{
		const bool wasEmpty = ApiCallQueue_.isEmpty ();
		// A shared_ptr built with a deleter calls it even for a null pointer, which makes it a
		// plain scope guard.
		return std::shared_ptr<void> (nullptr,
				[this, wasEmpty] (void*)
				{
					if (!wasEmpty || ApiCallQueue_.isEmpty ())
						return;
					// Taken out before it runs: a call that enqueues another one then leaves an
					// empty queue for it, and the new call runs as well.
					const auto call = ApiCallQueue_.takeFirst ();
					call ();
				});
	}

	void DriveManager::Enqueue (std::function<void ()> call)
	{
		// Has to come before the append, since it records whether the queue was empty. With an
		// empty queue the call runs before Enqueue returns.
		const auto guard = MakeRunnerGuard ();
		ApiCallQueue_ << std::move (call);
	}

	// Needs a context. The caller connects the reply's finished signal, and the handler disposes
	// of the reply through ParseReply.
	QNetworkReply* DriveManager::Get (const QString& path, const QList<QPair<QString, QString>>& query)
	{
		QNetworkRequest request { MakeUrl (Context_->ApiHost_, path, query) };
		request.setHeader (QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
		return Context_->Proxy_->GetNetworkAccessManager ()->get (request);
	}

	// All parameters travel in the query, so the body is empty.
	QNetworkReply* DriveManager::Post (const QString& path, const QList<QPair<QString, QString>>& query)
	{
		QNetworkRequest request { MakeUrl (Context_->ApiHost_, path, query) };
		request.setHeader (QNetworkRequest::ContentTypeHeader, "application/json");
		return Context_->Proxy_->GetNetworkAccessManager ()->post (request, QByteArray {});
	}

	void DriveManager::RequestUserId ()
	{
		if (!Context_)
			return;
		Enqueue ([this]
				{
					// Read when the call runs, not when it is queued. Without a token there is
					// nothing to ask with and no signal follows.
					const auto& token = Account_->GetAccessToken ();
					if (token.isEmpty ())
						return;
					connect (Get ("/1/account/info", { { "access_token", token } }),
							&QNetworkReply::finished,
							this,
							&DriveManager::handleGotAccountInfo);
				});
	}

	void DriveManager::RefreshListing (const QByteArray& parentId)
	{
		if (!Context_ || !AcceptPaths ({ QString::fromUtf8 (parentId) }))
			return;
		Enqueue ([this, parentId]
				{
					const auto& token = Account_->GetAccessToken ();
					if (token.isEmpty ())
						return;
					// An empty ID means the root folder.
					const auto& path = parentId.isEmpty () ? QString { "/" } : QString::fromUtf8 (parentId);
					connect (Get ("/1/metadata/dropbox", { { "access_token", token }, { "path", path } }),
							&QNetworkReply::finished,
							this,
							&DriveManager::handleGotFiles);
				});
	}

	void DriveManager::RemoveEntry (const QByteArray& id)
	{
		RemoveEntry (id, {});
	}

	void DriveManager::RemoveEntry (const QByteArray& id, std::function<void ()> then)
	{
		// An empty ID means the root elsewhere in this class, so no delete is sent for it. On this
		// early return "then" is not run.
		if (!Context_ || id.isEmpty () || !AcceptPaths ({ QString::fromUtf8 (id) }))
			return;
		Enqueue ([this, id, then]
				{
					const auto reply = Post ("/1/fileops/delete",
							{ { "access_token", Account_->GetAccessToken () }, { "root", "dropbox" }, { "path", QString::fromUtf8 (id) } });
					// Stored only when there is something to run; for other replies the handler's
					// take () gives an empty function.
					if (then)
						Reply2AfterDelete_ [reply] = then;
					connect (reply,
							&QNetworkReply::finished,
							this,
							&DriveManager::handleRequestEntryRemoving);
				});
	}

	void DriveManager::Copy (const QByteArray& id, const QString& newParentId)
	{
		CopyOrMove (id, newParentId, false);
	}

	void DriveManager::Move (const QByteArray& id, const QString& newParentId)
	{
		CopyOrMove (id, newParentId, true);
	}

	void DriveManager::CopyOrMove (const QByteArray& id, const QString& newParentId, bool move)
	{
		// Both ends are checked, since both are sent as paths. The destination may be empty, for
		// the root, but the source may not.
		if (!Context_ || id.isEmpty () || !AcceptPaths ({ QString::fromUtf8 (id), newParentId }))
			return;
		Enqueue ([this, id, newParentId, move]
				{
					// The item keeps its name: "/a.txt" sent to the parent "/Docs" gets the target
					// "/Docs/a.txt".
					const auto& from = QString::fromUtf8 (id);
					const auto& parent = newParentId.isEmpty () ? QString { "/" } : newParentId;
					const auto reply = Post (move ? "/1/fileops/move" : "/1/fileops/copy",
							{
								{ "access_token", Account_->GetAccessToken () },
								{ "root", "dropbox" },
								{ "from_path", from },
								{ "to_path", parent + '/' + FileNameOf (from) },
							});
					// Kept for RefreshDestination, which lists this folder again once the service
					// has answered.
					Reply2DestParent_ [reply] = parent;
					connect (reply,
							&QNetworkReply::finished,
							this,
							move ? &DriveManager::handleMoveItem : &DriveManager::handleCopyItem);
				});
	}

	void DriveManager::CreateDirectory (const QString& name, const QString& parentId)
	{
		// Checked as one joined path, so dot segments within the name are caught as well as those
		// in the parent.
		if (!Context_ || !AcceptPaths ({ parentId + '/' + name }))
			return;
		Enqueue ([this, name, parentId]
				{
					const auto& parent = parentId.isEmpty () ? QString { "/" } : parentId;
					connect (Post ("/1/fileops/create_folder",
								{ { "access_token", Account_->GetAccessToken () }, { "root", "dropbox" }, { "path", parent + '/' + name } }),
							&QNetworkReply::finished,
							this,
							&DriveManager::handleCreateDirectory);
				});
	}

	void DriveManager::ShareEntry (const QString& id, ShareType type)
	{
		if (!Context_ || id.isEmpty () || !AcceptPaths ({ id }))
			return;
		Enqueue ([this, id, type]
				{
					// Here the item's path becomes part of the URL path instead of a query value;
					// MakeUrl keeps its slashes.
					const QString base = type == ShareType::Preview ? "/1/media/dropbox/" : "/1/shares/dropbox/";
					connect (Post (base + id, { { "access_token", Account_->GetAccessToken () } }),
							&QNetworkReply::finished,
							this,
							&DriveManager::handleRequestFileSharing);
				});
	}

	// The body is read while the request is being sent, so the caller must keep the device alive
	// until the reply has finished. The low priority lets other requests go ahead of uploads.
	QNetworkReply* DriveManager::Put (const QString& path, const QList<QPair<QString, QString>>& query,
			QIODevice *body, qint64 size)
	{
		QNetworkRequest request { MakeUrl (Context_->ContentHost_, path, query) };
		request.setPriority (QNetworkRequest::LowPriority);
		request.setHeader (QNetworkRequest::ContentTypeHeader, "application/json");
		request.setHeader (QNetworkRequest::ContentLengthHeader, size);
		return Context_->Proxy_->GetNetworkAccessManager ()->put (request, body);
	}

	QNetworkReply* DriveManager::Put (const QString& path, const QList<QPair<QString, QString>>& query, const QByteArray& body)
	{
		QNetworkRequest request { MakeUrl (Context_->ContentHost_, path, query) };
		request.setPriority (QNetworkRequest::LowPriority);
		request.setHeader (QNetworkRequest::ContentTypeHeader, "application/json");
		request.setHeader (QNetworkRequest::ContentLengthHeader, body.size ());
		return Context_->Proxy_->GetNetworkAccessManager ()->put (request, body);
	}

	// The signal is emitted from the event loop, after the method that failed has returned. It is
	// dropped if the manager is deleted before that.
	void DriveManager::FailUpload (const QString& error, const QString& filePath)
	{
		// The caller's relay is connected by then.
		QMetaObject::invokeMethod (this,
				[this, error, filePath] { emit uploadError (error, filePath); },
				Qt::QueuedConnection);
	}

	void DriveManager::Upload (const QString& filePath, const QStringList& parentIds)
	{
		if (!Context_)
		{
			FailUpload (tr ("The account cannot reach the service."), filePath);
			return;
		}
		// Only the first parent is used; an empty list gives an empty string, which is the root.
		const auto& parent = parentIds.value (0);
		if (HasDotSegment (parent))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "refusing the path"
					<< parent;
			FailUpload (RefusedPathText (parent), filePath);
			return;
		}
		// This size is handed through all steps of the upload, so that a file which changes size
		// on the way is noticed. A missing file has size 0 and takes the simple way, where opening
		// it fails and is reported.
		const auto size = QFileInfo { filePath }.size ();
		Enqueue ([this, filePath, parent, size]
				{
					// A file of exactly SimpleUploadLimit bytes is sent in chunks.
					if (size < SimpleUploadLimit)
						RequestUpload (filePath, parent, size);
					else
						RequestChunkUpload (filePath, parent, {}, 0, size);
				});
	}

	namespace
	{
		QString TargetPath (const QString& parentId, const QString& filePath)
		{
			return (parentId.isEmpty () ? QString { "/" } : parentId) + '/' + QFileInfo { filePath }.fileName ();
		}
	}

	// To be called for the reply of each upload request: handleUploadProgress ignores replies
	// without an entry, and the finished handlers get the file's path from it.
	void DriveManager::WatchUpload (QNetworkReply *reply, const QString& filePath)
	{
		Reply2FilePath_ [reply] = filePath;
		connect (reply,
				&QNetworkReply::uploadProgress,
				this,
				&DriveManager::handleUploadProgress);
	}

	void DriveManager::RequestUpload (const QString& filePath, const QString& parentId, qint64 fileSize)
	{
		const auto file = new QFile { filePath };
		if (!file->open (QIODevice::ReadOnly))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unable to open file: "
					<< file->errorString ();
			// The error text is read before the file that holds it is deleted.
			FailUpload (tr ("Unable to open %1: %2.").arg (filePath, file->errorString ()), filePath);
			delete file;
			return;
		}

		emit uploadStatusChanged (tr ("Uploading..."), filePath);
		// Its bytes and nothing else: reads fail once its size is not the one the upload began with.
		const auto body = new Util::FileBodyDevice { file, fileSize, nullptr };
		const auto reply = Put ("/1/files_put/dropbox/" + TargetPath (parentId, filePath),
				{ { "access_token", Account_->GetAccessToken () } }, body, body->size ());
		// The reply exists only after Put, so the body is made without a parent and given to the
		// reply here. It then lives as long as the request may read from it.
		body->setParent (reply);
		// Lets handleUploadFinished ask the body whether the file changed during the upload.
		Reply2Body_ [reply] = body;
		WatchUpload (reply, filePath);
		connect (reply,
				&QNetworkReply::finished,
				this,
				&DriveManager::handleUploadFinished);
	}

	// Sends one step of a chunked upload. The first has no upload ID; later ones carry the ID and
	// offset the service answered, and the step that starts at the end of the file commits. With a
	// ChunkSize of 4 and a file of 10 bytes the steps would send bytes 0 to 4, 4 to 8 and 8 to 10,
	// and a fourth at offset 10 would commit.
	void DriveManager::RequestChunkUpload (const QString& filePath, const QString& parentId,
			const QString& uploadId, quint64 offset, qint64 fileSize)
	{
		QByteArray chunk;
		bool atEnd = false;
		bool changed = false;
		{
			// One device a step, closed and gone once its chunk is read.
			ChunkIODevice device { filePath, ChunkSize, fileSize };
			if (!device.open (QIODevice::ReadOnly) || !device.SeekTo (static_cast<qint64> (offset)))
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "unable to open file: "
						<< device.errorString ();
				FailUpload (tr ("Unable to open %1: %2.").arg (filePath, device.errorString ()), filePath);
				return;
			}
			// Taken before the read: after it the last chunk would already look like the end, and
			// the commit would be sent in place of its bytes.
			atEnd = device.atEnd ();
			// Read at the end too: the commit is for the file as it began.
			chunk = device.GetNextChunk ();
			// Asked before close (), which deletes the inner device that knows the answer.
			changed = device.HasChanged ();
			device.close ();
		}
		if (changed)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "the file's size has changed"
					<< filePath;
			FailUpload (Util::FileBodyDevice::GetChangedText (filePath), filePath);
			return;
		}

		emit uploadStatusChanged (tr ("Uploading..."), filePath);

		const auto& token = Account_->GetAccessToken ();
		QNetworkReply *reply = nullptr;
		if (!atEnd && uploadId.isEmpty ())
			reply = Put ("/1/chunked_upload", { { "access_token", token } }, chunk);
		else if (atEnd)
			reply = Put ("/1/commit_chunked_upload/dropbox/" + TargetPath (parentId, filePath),
					{ { "access_token", token }, { "upload_id", uploadId } }, QByteArray {});
		else
			reply = Put ("/1/chunked_upload",
					{ { "access_token", token }, { "upload_id", uploadId }, { "offset", QString::number (offset) } }, chunk);

		WatchUpload (reply, filePath);
		// The root is stored as "/" and turned back into an empty string by
		// handleChunkUploadFinished.
		Reply2ChunkParent_ [reply] = parentId.isEmpty () ? QString { "/" } : parentId;
		// Offset 0 needs no entry, since take () and value () give 0 for a missing one.
		if (offset)
			Reply2Offset_ [reply] = offset;
		// The offset the service must answer if it took the whole chunk.
		Reply2ChunkEnd_ [reply] = offset + static_cast<quint64> (chunk.size ());
		Reply2FileSize_ [reply] = fileSize;
		connect (reply,
				&QNetworkReply::finished,
				this,
				&DriveManager::handleChunkUploadFinished);
	}

	// For bytes 4 to 8 the answer 8 is Next and the answer 4 is BadOffset. An "error" outranks the
	// other keys, and an offset without a readable number or an upload ID is Unknown.
	DriveManager::ChunkReply DriveManager::ReadChunkReply (const QVariant& reply, quint64 sentFrom, quint64 sentTo)
	{
		ChunkReply result;
		const auto& map = reply.toMap ();
		if (map.contains ("error"))
		{
			result.Kind_ = ChunkReply::Kind::Error;
			result.Error_ = ReadError (reply);
		}
		else if (map.contains ("offset"))
		{
			bool ok = false;
			result.Offset_ = map.value ("offset").toULongLong (&ok);
			result.UploadId_ = map.value ("upload_id").toString ();
			if (!ok || result.UploadId_.isEmpty ())
				result.Kind_ = ChunkReply::Kind::Unknown;
			else if (result.Offset_ != sentTo || sentTo <= sentFrom)
				result.Kind_ = ChunkReply::Kind::BadOffset;
			else
				result.Kind_ = ChunkReply::Kind::Next;
		}
		else if (map.contains ("path"))
			result.Kind_ = ChunkReply::Kind::Done;
		return result;
	}

	void DriveManager::handleUploadFinished ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		// Taken out whatever the outcome, so that the maps keep no entry for a reply about to be
		// deleted.
		const auto& path = Reply2FilePath_.take (reply);
		Reply2Offset_.remove (reply);
		const auto body = Reply2Body_.take (reply);
		// Whatever the service answered, it did not get the file as it is.
		if (body && body->HasChanged ())
		{
			// This branch returns before ParseReply, which otherwise schedules the deletion.
			reply->deleteLater ();
			qWarning () << VELNOR_FUNC_INFO
					<< "the file's size has changed"
					<< path;
			emit uploadError (Util::FileBodyDevice::GetChangedText (path), path);
			return;
		}
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		// Every failure is told once, here: a network error leaves no JSON body.
		if (result.isNull ())
		{
			emit uploadError (reply->error () != QNetworkReply::NoError ? QString { "Error" } : tr ("The service's answer cannot be read."), path);
			return;
		}
		// The failure goes two ways: ReportError notifies the user, and uploadError tells whoever
		// follows this file.
		if (ReportError (result))
		{
			emit uploadError (ReadError (result), path);
			return;
		}

		qDebug () << VELNOR_FUNC_INFO
				<< "file uploaded successfully";
		emit gotNewItem (BrunnelItem::FromJson (result));
		emit finished (result.toMap ().value ("id").toString (), path);
	}

	void DriveManager::handleChunkUploadFinished ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& path = Reply2FilePath_.take (reply);
		const auto& parent = Reply2ChunkParent_.take (reply);
		// 0 for the first chunk, which has no entry.
		const auto sentFrom = Reply2Offset_.take (reply);
		const auto sentTo = Reply2ChunkEnd_.take (reply);
		const auto fileSize = Reply2FileSize_.take (reply);
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull ())
		{
			emit uploadError (reply->error () != QNetworkReply::NoError ? QString { "Error" } : tr ("The service's answer cannot be read."), path);
			return;
		}

		const auto& chunk = ReadChunkReply (result, sentFrom, sentTo);
		switch (chunk.Kind_)
		{
		case ChunkReply::Kind::Error:
			ReportError (result);
			emit uploadError (chunk.Error_, path);
			return;
		case ChunkReply::Kind::Next:
			// The next step starts at the confirmed offset, with the file size of the upload's
			// beginning, so each step compares the file with the same size.
			RequestChunkUpload (path, parent == "/" ? QString {} : parent, chunk.UploadId_, chunk.Offset_, fileSize);
			return;
		case ChunkReply::Kind::BadOffset:
			qWarning () << VELNOR_FUNC_INFO
					<< "the service answered the offset"
					<< chunk.Offset_
					<< "for the bytes from"
					<< sentFrom
					<< "to"
					<< sentTo
					<< "of"
					<< path;
			emit uploadError (tr ("DropBox did not take %1 as it was sent: it answered the offset %2 for the bytes up to %3.")
					.arg (QFileInfo { path }.fileName ())
					.arg (chunk.Offset_)
					.arg (sentTo), path);
			return;
		case ChunkReply::Kind::Done:
			qDebug () << VELNOR_FUNC_INFO
					<< "file uploaded successfully";
			emit gotNewItem (BrunnelItem::FromJson (result));
			emit finished ({}, path);
			return;
		case ChunkReply::Kind::Unknown:
			emit uploadError (tr ("The service's answer cannot be read."), path);
			return;
		}
	}

	// For a chunk the reply counts only its own bytes, so the chunk's offset is added and the
	// file's size replaces the total. With an offset of 8 in a file of 10 bytes, 1 byte sent is
	// reported as 9 of 10.
	void DriveManager::handleUploadProgress (qint64 uploaded, qint64 total)
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply || !Reply2FilePath_.contains (reply))
			return;
		const auto& path = Reply2FilePath_.value (reply);
		const auto size = QFileInfo { path }.size ();
		if (size < SimpleUploadLimit)
			emit uploadProgress (uploaded, total, path);
		else
			emit uploadProgress (uploaded + static_cast<qint64> (Reply2Offset_.value (reply)), size, path);
	}

	// Sends nothing and bypasses the queue. The URL carries the token the account has at the call,
	// and a refused path or a missing context gives an empty URL.
	QUrl DriveManager::GenerateDownloadUrl (const QString& path) const
	{
		if (!Context_ || !AcceptPaths ({ path }))
			return {};
		return MakeUrl (Context_->ContentHost_, "/1/files/dropbox/" + path, { { "access_token", Account_->GetAccessToken () } });
	}

	QVariant DriveManager::ParseReply (QNetworkReply *reply, const char *signature)
	{
		// Takes effect in the event loop, so callers may still read reply->error () after this
		// returns.
		reply->deleteLater ();
		const auto& body = reply->readAll ();
		QString error;
		const auto& document = Util::ParseJson (body, &error);
		if (document.isNull ())
		{
			qWarning () << signature
					<< "cannot parse"
					<< error
					<< body;
			// An invalid QVariant tells the callers that there was no readable JSON, which
			// includes a network failure without a body.
			return {};
		}
		return document.toVariant ();
	}

	// A null result means no error, and an empty one an error without text. An object such as
	// {"path": "not found"} is returned as its compact JSON.
	QString DriveManager::ReadError (const QVariant& reply)
	{
		const auto& map = reply.toMap ();
		if (!map.contains ("error"))
			return {};
		const auto& error = map.value ("error");
		// Some errors are objects of texts per field.
		const auto& text = error.canConvert<QString> () ?
				error.toString () :
				QString::fromUtf8 (QJsonDocument::fromVariant (error).toJson (QJsonDocument::Compact));
		return text.isNull () ? QString { "" } : text;
	}

	// Returns whether the reply is an error, even when there is no entity manager to show it;
	// callers stop on true.
	bool DriveManager::ReportError (const QVariant& reply)
	{
		const auto& error = ReadError (reply);
		if (error.isNull ())
			return false;

		if (const auto em = Context_->Proxy_->GetEntityManager ())
			em->HandleEntity (Util::MakeNotification ("Cumbrel", error, PriorityWarning));
		return true;
	}

	// No value means the reply has no "contents"; an empty folder gives an empty list instead.
	// handleGotFiles depends on the difference.
	std::optional<QList<BrunnelItem>> DriveManager::ReadListing (const QVariant& reply)
	{
		const auto& map = reply.toMap ();
		if (!map.contains ("contents"))
			return {};

		QList<BrunnelItem> items;
		for (const auto& entry : map.value ("contents").toList ())
		{
			const auto& item = BrunnelItem::FromJson (entry);
			// The folder's own entry ("/") has no name.
			if (!item.Name_.isEmpty ())
				items << item;
		}
		return items;
	}

	void DriveManager::handleGotAccountInfo ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull ())
			return;

		Account_->SetUserID (ReadUserId (result));
		emit gotUserId (Account_->GetUserID ());
	}

	void DriveManager::handleGotFiles ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull ())
			return;

		if (const auto& items = ReadListing (result))
		{
			// A listing that arrives allows a later failure its own retry.
			RootRetryAllowed_ = true;
			emit gotFiles (*items);
			return;
		}

		qDebug () << VELNOR_FUNC_INFO
				<< "there are no items";
		// A reply without a listing is followed by one request for the root. The flag is cleared
		// first, as otherwise a root that has no listing either would be requested over and over.
		if (RootRetryAllowed_)
		{
			RootRetryAllowed_ = false;
			RefreshListing ({});
		}
	}

	void DriveManager::handleRequestFileSharing ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull () || ReportError (result))
			return;

		qDebug () << VELNOR_FUNC_INFO
				<< "file shared successfully";
		// An empty URL here means that ReadSharedLink rejected the link; the user is told and no
		// signal is emitted.
		const auto& link = ReadSharedLink (result);
		if (link.Url_.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "the link is not a web address:"
					<< result.toMap ().value ("url").toString ();
			if (const auto em = Context_->Proxy_->GetEntityManager ())
				em->HandleEntity (Util::MakeNotification ("Cumbrel",
						tr ("DropBox gave no web address for the shared item."), PriorityWarning));
			return;
		}
		emit gotSharedFileUrl (link.Url_, link.Expires_);
	}

	DriveManager::SharedLink DriveManager::ReadSharedLink (const QVariant& reply)
	{
		const auto& map = reply.toMap ();
		// The host shows and opens the link: a web address only.
		QUrl url { map.value ("url").toString (), QUrl::StrictMode };
		if ((url.scheme () != "https" && url.scheme () != "http") || url.host ().isEmpty ())
			url.clear ();
		return { url, QDateTime::fromString (map.value ("expires").toString (), Qt::ISODate) };
	}

	// A missing "uid" gives an empty string and not a null one.
	QString DriveManager::ReadUserId (const QVariant& reply)
	{
		const auto& uid = reply.toMap ().value ("uid").toString ();
		return uid.isNull () ? QString { "" } : uid;
	}

	void DriveManager::handleCreateDirectory ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull () || ReportError (result))
			return;

		qDebug () << VELNOR_FUNC_INFO
				<< "directory created successfully";
		emit gotNewItem (BrunnelItem::FromJson (result.toMap ()));
	}

	// The follow-up is queued, so it starts only after this handler has returned and its signal,
	// if there is one, has been emitted.
	void DriveManager::handleRequestEntryRemoving ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		// What waits for the delete goes on, whatever the reply says.
		if (const auto then = Reply2AfterDelete_.take (reply))
			QMetaObject::invokeMethod (this, then, Qt::QueuedConnection);
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull () || ReportError (result))
			return;

		qDebug () << VELNOR_FUNC_INFO
				<< "file removed successfully";
		// A removed entry goes through the same signal as a new one; receivers tell it by
		// IsDeleted_, read from the reply's "is_deleted".
		emit gotNewItem (BrunnelItem::FromJson (result));
	}

	// Shared end of copy and move. It must be called directly from the slot, as sender () is valid
	// only while the slot runs; the signature makes the log name that slot.
	void DriveManager::RefreshDestination (const char *signature, const char *done)
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		// Taken before the reply is judged, so that a failed copy or move leaves no entry behind.
		const auto& parent = Reply2DestParent_.take (reply);
		const auto& result = ParseReply (reply, signature);
		if (result.isNull () || ReportError (result))
			return;

		qDebug () << signature << done;
		RefreshListing (parent.toUtf8 ());
	}

	void DriveManager::handleCopyItem ()
	{
		RefreshDestination (VELNOR_FUNC_INFO, "entry copied successfully");
	}

	void DriveManager::handleMoveItem ()
	{
		RefreshDestination (VELNOR_FUNC_INFO, "entry moved successfully");
	}
}
