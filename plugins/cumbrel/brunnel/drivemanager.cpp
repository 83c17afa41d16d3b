#include "drivemanager.h"
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/util/json.h>
#include <util/util/signature.h>
#include <util/xpc/util.h>
#include "account.h"

namespace Velnor::Cumbrel::Brunnel
{
	namespace
	{
		QString FileNameOf (const QString& path)
		{
			return path.mid (path.lastIndexOf ('/') + 1);
		}
	}

	DriveManager::DriveManager (Account *account, ServiceContext_ptr context)
	: QObject { account }
	, Account_ { account }
	, Context_ { std::move (context) }
	{
	}

	QUrl DriveManager::MakeUrl (const QUrl& host, const QString& path, const QList<QPair<QString, QString>>& query)
	{
		auto text = host.toEncoded (QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment) +
				QUrl::toPercentEncoding (path, "/");
		for (int i = 0; i < query.size (); ++i)
			text += (i ? '&' : '?') + QUrl::toPercentEncoding (query.at (i).first) + '=' + QUrl::toPercentEncoding (query.at (i).second);
		return QUrl::fromEncoded (text, QUrl::StrictMode);
	}

	std::shared_ptr<void> DriveManager::MakeRunnerGuard ()
	{
		const bool wasEmpty = ApiCallQueue_.isEmpty ();
		return std::shared_ptr<void> (nullptr,
				[this, wasEmpty] (void*)
				{
					if (!wasEmpty || ApiCallQueue_.isEmpty ())
						return;
					const auto call = ApiCallQueue_.takeFirst ();
					call ();
				});
	}

	void DriveManager::Enqueue (std::function<void ()> call)
	{
		const auto guard = MakeRunnerGuard ();
		ApiCallQueue_ << std::move (call);
	}

	QNetworkReply* DriveManager::Get (const QString& path, const QList<QPair<QString, QString>>& query)
	{
		QNetworkRequest request { MakeUrl (Context_->ApiHost_, path, query) };
		request.setHeader (QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
		return Context_->Proxy_->GetNetworkAccessManager ()->get (request);
	}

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
		if (!Context_)
			return;
		Enqueue ([this, parentId]
				{
					const auto& token = Account_->GetAccessToken ();
					if (token.isEmpty ())
						return;
					const auto& path = parentId.isEmpty () ? QString { "/" } : QString::fromUtf8 (parentId);
					connect (Get ("/1/metadata/dropbox", { { "access_token", token }, { "path", path } }),
							&QNetworkReply::finished,
							this,
							&DriveManager::handleGotFiles);
				});
	}

	void DriveManager::RemoveEntry (const QByteArray& id)
	{
		if (!Context_ || id.isEmpty ())
			return;
		Enqueue ([this, id]
				{
					connect (Post ("/1/fileops/delete",
								{ { "access_token", Account_->GetAccessToken () }, { "root", "dropbox" }, { "path", QString::fromUtf8 (id) } }),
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
		if (!Context_ || id.isEmpty ())
			return;
		Enqueue ([this, id, newParentId, move]
				{
					const auto& from = QString::fromUtf8 (id);
					const auto& parent = newParentId.isEmpty () ? QString { "/" } : newParentId;
					const auto reply = Post (move ? "/1/fileops/move" : "/1/fileops/copy",
							{
								{ "access_token", Account_->GetAccessToken () },
								{ "root", "dropbox" },
								{ "from_path", from },
								{ "to_path", parent + '/' + FileNameOf (from) },
							});
					Reply2DestParent_ [reply] = parent;
					connect (reply,
							&QNetworkReply::finished,
							this,
							move ? &DriveManager::handleMoveItem : &DriveManager::handleCopyItem);
				});
	}

	void DriveManager::CreateDirectory (const QString& name, const QString& parentId)
	{
		if (!Context_)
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
		if (!Context_ || id.isEmpty ())
			return;
		Enqueue ([this, id, type]
				{
					const QString base = type == ShareType::Preview ? "/1/media/dropbox/" : "/1/shares/dropbox/";
					connect (Post (base + id, { { "access_token", Account_->GetAccessToken () } }),
							&QNetworkReply::finished,
							this,
							&DriveManager::handleRequestFileSharing);
				});
	}

	QUrl DriveManager::GenerateDownloadUrl (const QString& path) const
	{
		if (!Context_)
			return {};
		return MakeUrl (Context_->ContentHost_, "/1/files/dropbox/" + path, { { "access_token", Account_->GetAccessToken () } });
	}

	QVariant DriveManager::ParseReply (QNetworkReply *reply, const char *signature)
	{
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
			return {};
		}
		return document.toVariant ();
	}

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

	bool DriveManager::ReportError (const QVariant& reply)
	{
		const auto& error = ReadError (reply);
		if (error.isNull ())
			return false;

		if (const auto em = Context_->Proxy_->GetEntityManager ())
			em->HandleEntity (Util::MakeNotification ("Cumbrel", error, PriorityWarning));
		return true;
	}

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

		const auto& uid = result.toMap ().value ("uid").toString ();
		Account_->SetUserID (uid.isNull () ? QString { "" } : uid);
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
			RootRetryAllowed_ = true;
			emit gotFiles (*items);
			return;
		}

		qDebug () << VELNOR_FUNC_INFO
				<< "there are no items";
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
		const auto& map = result.toMap ();
		emit gotSharedFileUrl (QUrl { map.value ("url").toString () },
				QDateTime::fromString (map.value ("expires").toString (), Qt::ISODate));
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

	void DriveManager::handleRequestEntryRemoving ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull () || ReportError (result))
			return;

		qDebug () << VELNOR_FUNC_INFO
				<< "file removed successfully";
		emit gotNewItem (BrunnelItem::FromJson (result));
	}

	void DriveManager::handleCopyItem ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& parent = Reply2DestParent_.take (reply);
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull () || ReportError (result))
			return;

		qDebug () << VELNOR_FUNC_INFO
				<< "entry copied successfully";
		RefreshListing (parent.toUtf8 ());
	}

	void DriveManager::handleMoveItem ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& parent = Reply2DestParent_.take (reply);
		const auto& result = ParseReply (reply, VELNOR_FUNC_INFO);
		if (result.isNull () || ReportError (result))
			return;

		qDebug () << VELNOR_FUNC_INFO
				<< "entry moved successfully";
		RefreshListing (parent.toUtf8 ());
	}
}
