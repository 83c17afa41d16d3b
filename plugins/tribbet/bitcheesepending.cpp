#include "bitcheesepending.h"
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <interfaces/core/ientitymanager.h>
#include <util/sys/filebodydevice.h>
#include <util/sys/mimedetector.h>
#include <util/xpc/util.h>
#include "formupload.h"

namespace Velnor::Tribbet
{
	BitcheesePending::BitcheesePending (const QString& path, QFile *file, const QString& host,
			const ICoreProxy_ptr& proxy, QObject *parent)
	: PendingUploadBase { path, proxy, parent }
	// The form's length counts the file as it is now; a file that changes size fails the upload.
	, Body_ { new Util::FileBodyDevice { file, this } }
	{
		const QUrl root { "http://" + host + "/" };
		QNetworkRequest request { root.resolved (QUrl { "/upload-file" }) };
		request.setRawHeader ("Referer", root.toEncoded ());
		// The address of the file is the Location of the answer itself.
		request.setAttribute (QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

		const auto multipart = new QHttpMultiPart { QHttpMultiPart::FormDataType, this };
		QHttpPart part;
		for (const auto& header : MakeFilePartHeaders (QFileInfo { path }.fileName (), Util::MimeDetector {} (path)))
			part.setRawHeader (header.first, header.second);
		part.setBodyDevice (Body_);
		multipart->append (part);

		Reply_ = Proxy_->GetNetworkAccessManager ()->post (request, multipart);
		connect (Reply_,
				&QNetworkReply::finished,
				this,
				&BitcheesePending::handleFinished);
		connect (Reply_,
				&QNetworkReply::errorOccurred,
				this,
				&BitcheesePending::handleError);
		connect (Reply_,
				&QNetworkReply::uploadProgress,
				this,
				&BitcheesePending::handleUploadProgress);
	}

	BitcheesePending::~BitcheesePending ()
	{
		// The reply reads the form and the file, which die with this object: it goes first.
		if (!Reply_)
			return;

		disconnect (Reply_, nullptr, this, nullptr);
		if (!Reply_->isFinished ())
			Reply_->abort ();
		delete Reply_;
	}

	void BitcheesePending::handleFinished ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		deleteLater ();
		if (!reply)
			return;

		reply->deleteLater ();
		// Whatever the host answered, it did not get the file as it is.
		if (Body_->HasChanged ())
		{
			NotifyFileChanged ();
			return;
		}
		if (reply->error () != QNetworkReply::NoError)
			return;

		emit fileUploaded (Filename_, GetUploadedFileUrl (reply->rawHeader ("Location")));
	}

	void BitcheesePending::NotifyFileChanged ()
	{
		Proxy_->GetEntityManager ()->HandleEntity (Util::MakeNotification ("Tribbet",
				Util::FileBodyDevice::GetChangedText (Filename_), PriorityWarning));
	}
}
