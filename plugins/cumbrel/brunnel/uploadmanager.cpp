/*
 * Narrows the drive manager's signals, which cover all uploads of the account, down to those of
 * one file. The constructor connects the handlers and Start begins the work, so even an early
 * signal finds its listener. Each handler drops signals for other paths; an error or a finish is
 * passed on and then schedules the object's deletion, so no pointer to it may be kept beyond that.
 */
#include "uploadmanager.h"
#include <QFile>
#include "account.h"
#include "drivemanager.h"

namespace Velnor::Cumbrel::Brunnel
{
	UploadManager::UploadManager (const QString& filePath, UploadType, const QByteArray& parentId,
			Account *account, const QByteArray& id)
	: QObject { account }
	, Account_ { account }
	, FilePath_ { filePath }
	, ParentIds_ { QString::fromUtf8 (parentId) }
	, ReplacedIds_ { QString::fromUtf8 (id) }
	{
		const auto drive = Account_->GetDriveManager ();
		connect (drive,
				&DriveManager::uploadProgress,
				this,
				&UploadManager::handleUploadProgress);
		connect (drive,
				&DriveManager::uploadStatusChanged,
				this,
				&UploadManager::handleStatusChanged);
		connect (drive,
				&DriveManager::uploadError,
				this,
				&UploadManager::handleError);
		connect (drive,
				&DriveManager::finished,
				this,
				&UploadManager::handleFinished);
	}

	void UploadManager::Start (UploadType type)
	{
		const auto drive = Account_->GetDriveManager ();
		switch (type)
		{
		case UploadType::NewFile:
			drive->Upload (FilePath_, ParentIds_);
			break;
		case UploadType::ReplaceFile:
		{
			// Nothing is deleted for a file that cannot be sent.
			QFile file { FilePath_ };
			if (!file.open (QIODevice::ReadOnly))
			{
				Fail (tr ("Unable to open %1: %2.").arg (FilePath_, file.errorString ()));
				break;
			}
			// An empty id still makes a list of one empty string, which ends in the plain upload
			// below.
			const auto& replaced = ReplacedIds_.value (0).toUtf8 ();
			if (DriveManager::HasDotSegment (QString::fromUtf8 (replaced)))
			{
				Fail (DriveManager::RefusedPathText (QString::fromUtf8 (replaced)));
				break;
			}
			// The callback holds copies of the path and the parents and not this object, so it
			// does not depend on the relay still being there when the delete's reply arrives.
			if (replaced.isEmpty ())
				drive->Upload (FilePath_, ParentIds_);
			else
				drive->RemoveEntry (replaced, [drive, path = FilePath_, parents = ParentIds_] { drive->Upload (path, parents); });
			break;
		}
		default:
			Fail (tr ("Unknown upload type."));
			break;
		}
	}

	// Takes the same way out as an error from the drive manager, so the relay is deleted here too.
	// If it is destroyed before the queued call runs, Qt drops the call.
	void UploadManager::Fail (const QString& error)
	{
		// Never inside the host's call.
		QMetaObject::invokeMethod (this,
				[this, error] { handleError (error, FilePath_); },
				Qt::QueuedConnection);
	}

	void UploadManager::handleUploadProgress (qint64 sent, qint64 total, const QString& filePath)
	{
		if (filePath == FilePath_)
			emit uploadProgress (sent, total, FilePath_);
	}

	void UploadManager::handleStatusChanged (const QString& status, const QString& filePath)
	{
		if (filePath == FilePath_)
			emit uploadStatusChanged (status, FilePath_);
	}

	void UploadManager::handleError (const QString& error, const QString& filePath)
	{
		if (filePath != FilePath_)
			return;
		emit uploadError (error, FilePath_);
		deleteLater ();
	}

	void UploadManager::handleFinished (const QString& id, const QString& filePath)
	{
		if (filePath != FilePath_)
			return;
		emit uploadStatusChanged (tr ("Finished"), FilePath_);
		emit finished (id.toUtf8 (), FilePath_);
		deleteLater ();
	}
}
