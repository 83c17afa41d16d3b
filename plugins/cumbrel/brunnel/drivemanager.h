#pragma once

#include <functional>
#include <memory>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <optional>
#include <QUrl>
#include <QVariant>
#include "brunnelitem.h"
#include "servicecontext.h"

class QNetworkReply;

namespace Velnor::Util
{
	class FileBodyDevice;
}

namespace Velnor::Cumbrel::Brunnel
{
	class Account;

	/** The account's client of the service's REST API: every operation queues a call,
	 * which goes out at once with the account's token; the replies become signals.
	 *
	 * A reply with "error" to a copy, move, delete, create-folder or link call is
	 * reported to the user (a notification) and gives no signal.
	 */
	class DriveManager : public QObject
	{
		Q_OBJECT

		Account * const Account_;
		const ServiceContext_ptr Context_;
		QList<std::function<void ()>> ApiCallQueue_;
		QHash<QNetworkReply*, QString> Reply2DestParent_;
		QHash<QNetworkReply*, QString> Reply2FilePath_;
		QHash<QNetworkReply*, QString> Reply2ChunkParent_;
		QHash<QNetworkReply*, quint64> Reply2Offset_;
		/** Where the bytes a chunk call sent end, and the file's size when its upload began. */
		QHash<QNetworkReply*, quint64> Reply2ChunkEnd_;
		QHash<QNetworkReply*, qint64> Reply2FileSize_;
		/** The file a single upload sends. */
		QHash<QNetworkReply*, Util::FileBodyDevice*> Reply2Body_;
		QHash<QNetworkReply*, std::function<void ()>> Reply2AfterDelete_;
		bool RootRetryAllowed_ = true;
	public:
		enum class ShareType
		{
			Preview = 0,
			Share = 1
		};

		DriveManager (Account *account, ServiceContext_ptr context);

		void RequestUserId ();
		/** Lists the folder; an empty ID is the root. */
		void RefreshListing (const QByteArray& parentId);
		void RemoveEntry (const QByteArray& id);
		/** Deletes the item; then runs once the delete's reply is in, whatever it says. */
		void RemoveEntry (const QByteArray& id, std::function<void ()> then);
		void Copy (const QByteArray& id, const QString& newParentId);
		void Move (const QByteArray& id, const QString& newParentId);
		void CreateDirectory (const QString& name, const QString& parentId);
		void ShareEntry (const QString& id, ShareType type);

		/** Files from this size on go up in chunks. */
		static constexpr qint64 SimpleUploadLimit = 157286400;
		static constexpr qint64 ChunkSize = 4194304;

		/** Uploads the file into the first of the parents (the root without one). Every
		 * upload ends in finished () or in one uploadError (), emitted from the event loop.
		 * What is sent is the file as it is now: one whose size changes before all of it
		 * went fails the upload.
		 */
		void Upload (const QString& filePath, const QStringList& parentIds);

		/** Where the host fetches the item's contents (the token in the query); an empty
		 * address for a refused path (AcceptPaths ()).
		 */
		QUrl GenerateDownloadUrl (const QString& path) const;

		/** Whether the path has a "." or ".." segment. The network layer resolves them in
		 * an address, so such an item path would lead a call to another of the service's
		 * calls: no call takes one.
		 */
		static bool HasDotSegment (const QString& path);
		/** The user's message about a path that is refused. */
		static QString RefusedPathText (const QString& path);
		/** Whether none of the paths is refused; for one that is, a warning and a
		 * notification to the user.
		 */
		bool AcceptPaths (const QStringList& paths) const;

		/** The address of the path (percent-encoded, "/" kept) on the host, with the
		 * query's values percent-encoded in order.
		 */
		static QUrl MakeUrl (const QUrl& host, const QString& path, const QList<QPair<QString, QString>>& query);

		/** The items of a listing reply; null when it has no "contents". */
		static std::optional<QList<BrunnelItem>> ReadListing (const QVariant& reply);
		/** The text of the reply's "error", null when it has none. */
		static QString ReadError (const QVariant& reply);

		/** What a chunk reply says. */
		struct ChunkReply
		{
			enum class Kind
			{
				/** Go on from Offset_. */
				Next,
				/** The committed file. */
				Done,
				Error,
				/** Neither: the chain cannot go on. */
				Unknown,
				/** An offset other than the end of the bytes sent: the service did not
				 * take them as sent, and going on from there would resend or skip bytes.
				 */
				BadOffset
			};
			Kind Kind_ = Kind::Unknown;
			QString UploadId_;
			quint64 Offset_ = 0;
			QString Error_;
		};
		/** What the reply to a chunk call that sent the bytes from sentFrom up to sentTo
		 * says; it goes on (Next) only from sentTo, and never after a call that sent
		 * nothing (the commit).
		 */
		static ChunkReply ReadChunkReply (const QVariant& reply, quint64 sentFrom, quint64 sentTo);

		/** What a link reply gives: its "url" if it is an http or https address with a host
		 * (else empty), and its "expires" (invalid unless ISO 8601).
		 */
		struct SharedLink
		{
			QUrl Url_;
			QDateTime Expires_;
		};
		static SharedLink ReadSharedLink (const QVariant& reply);

		/** The user ID of an account-information reply: the text of its "uid", empty
		 * (never null) when it has none.
		 */
		static QString ReadUserId (const QVariant& reply);
	private:
		std::shared_ptr<void> MakeRunnerGuard ();
		void Enqueue (std::function<void ()> call);

		QNetworkReply* Get (const QString& path, const QList<QPair<QString, QString>>& query);
		QNetworkReply* Post (const QString& path, const QList<QPair<QString, QString>>& query);
		void CopyOrMove (const QByteArray& id, const QString& newParentId, bool move);

		QNetworkReply* Put (const QString& path, const QList<QPair<QString, QString>>& query,
				QIODevice *body, qint64 size);
		QNetworkReply* Put (const QString& path, const QList<QPair<QString, QString>>& query, const QByteArray& body);
		/** fileSize is the file's size when its upload began. */
		void RequestUpload (const QString& filePath, const QString& parentId, qint64 fileSize);
		void RequestChunkUpload (const QString& filePath, const QString& parentId, const QString& uploadId,
				quint64 offset, qint64 fileSize);
		void WatchUpload (QNetworkReply *reply, const QString& filePath);
		/** Reports the failure of the upload on the next turn of the event loop. */
		void FailUpload (const QString& error, const QString& filePath);

		/** The reply's body as JSON (the reply is deleted later); null, after a warning, when it does not parse. */
		QVariant ParseReply (QNetworkReply *reply, const char *signature);
		/** Whether the reply has "error"; the user is told then. */
		bool ReportError (const QVariant& reply);
		/** After a copy or move: the listing of the destination folder, unless the reply failed. */
		void RefreshDestination (const char *signature, const char *done);
	private slots:
		void handleGotAccountInfo ();
		void handleGotFiles ();
		void handleRequestFileSharing ();
		void handleCreateDirectory ();
		void handleRequestEntryRemoving ();
		void handleCopyItem ();
		void handleMoveItem ();
		void handleUploadFinished ();
		void handleChunkUploadFinished ();
		void handleUploadProgress (qint64 uploaded, qint64 total);
	signals:
		// Types spelt whole: signals are matched by their text.
		void gotFiles (const QList<Velnor::Cumbrel::Brunnel::BrunnelItem>& items);
		void gotSharedFileUrl (const QUrl& url, const QDateTime& expiredDate);
		void gotNewItem (const Velnor::Cumbrel::Brunnel::BrunnelItem& item);
		void gotUserId (const QString& id);

		void uploadProgress (qint64 sent, qint64 total, const QString& filePath);
		void uploadStatusChanged (const QString& status, const QString& filePath);
		void uploadError (const QString& str, const QString& filePath);
		void finished (const QString& id, const QString& path);
	};
}
