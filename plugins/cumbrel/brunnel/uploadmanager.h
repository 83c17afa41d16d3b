#pragma once

#include <QObject>
#include <QStringList>
#include <interfaces/cumbrel/istorageaccount.h>

namespace Velnor::Cumbrel::Brunnel
{
	class Account;

	/** Follows one upload of the account's drive manager and relays the signals of its
	 * file; it ends with the upload. A replacement deletes the old item first and
	 * uploads once the delete's reply is in, but only a file that can be read.
	 */
	class UploadManager : public QObject
	{
		Q_OBJECT

		Account * const Account_;
		const QString FilePath_;
		const QStringList ParentIds_;
		const QStringList ReplacedIds_;
	public:
		UploadManager (const QString& filePath, UploadType type, const QByteArray& parentId,
				Account *account, const QByteArray& id);

		/** Starts the upload, once the relay's signals are connected. */
		void Start (UploadType type);
	private:
		void Fail (const QString& error);
	private slots:
		void handleUploadProgress (qint64 sent, qint64 total, const QString& filePath);
		void handleStatusChanged (const QString& status, const QString& filePath);
		void handleError (const QString& error, const QString& filePath);
		void handleFinished (const QString& id, const QString& filePath);
	signals:
		void uploadError (const QString& str, const QString& filePath);
		void uploadProgress (quint64 sent, quint64 total, const QString& filePath);
		void uploadStatusChanged (const QString& status, const QString& filePath);
		void finished (const QByteArray& id, const QString& filepath);
	};
}
