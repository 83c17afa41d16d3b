/*
 * Keeps the job row of a running upload in step with its network reply. The constructor builds the
 * row, progress signals update it, and the row disappears when the upload object is destroyed,
 * whether it succeeded or failed.
 */
#include "pendinguploadbase.h"
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QtDebug>
#include <util/util/signature.h>
#include <util/util/util.h>
#include <util/xpc/jobholderrow.h>

namespace Velnor::Tribbet
{
	PendingUploadBase::PendingUploadBase (const QString& path, const ICoreProxy_ptr& proxy, QObject *parent)
	: QObject { parent }
	, Filename_ { path }
	, Proxy_ { proxy }
	{
		ProgressRow_ = QList<QStandardItem*>
		{
			new QStandardItem { tr ("Uploading %1").arg (QFileInfo { path }.fileName ()) },
			new QStandardItem { tr ("Uploading...") },
			new QStandardItem
		};
		Util::InitJobHolderRow (ProgressRow_);

		const auto row = ProgressRow_;
		// A shared_ptr runs its deleter even for a null pointer, so this acts as a cleanup hook
		// for the destructor. The deleter holds its own copy of the row and does not touch the
		// object being destroyed.
		RowRemover_ = std::shared_ptr<void>
		{
			nullptr,
			[row] (void*)
			{
				const auto first = row.first ();
				if (const auto model = first->model ())
					model->removeRow (first->row (), first->index ().parent ());
				else
					// Never shown: nobody else holds the items.
					qDeleteAll (row);
			}
		};
	}

	const QList<QStandardItem*>& PendingUploadBase::GetReprRow () const
	{
		return ProgressRow_;
	}

	void PendingUploadBase::handleUploadProgress (qint64 sent, qint64 total)
	{
		Util::SetJobHolderProgress (ProgressRow_, sent, total,
				tr ("%1 of %2").arg (Util::MakePrettySize (sent), Util::MakePrettySize (total)));
	}

	void PendingUploadBase::handleError ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		// Deferred, because this slot runs inside a signal of the reply.
		deleteLater ();
		if (!reply)
			return;

		reply->deleteLater ();
		qWarning () << VELNOR_FUNC_INFO
				<< QMetaEnum::fromType<QNetworkReply::NetworkError> ().valueToKey (reply->error ())
				<< reply->errorString ();
	}
}
