#pragma once

#include <memory>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <interfaces/core/icoreproxy.h>

class QStandardItem;

namespace Velnor::Tribbet
{
	/** One running upload: its job row (removed from the model it sits in when the
	 * upload is destroyed) and its progress.
	 */
	class PendingUploadBase : public QObject
	{
		Q_OBJECT
	protected:
		QList<QStandardItem*> ProgressRow_;
		std::shared_ptr<void> RowRemover_;
		const QString Filename_;
		const ICoreProxy_ptr Proxy_;
	public:
		PendingUploadBase (const QString& path, const ICoreProxy_ptr& proxy, QObject *parent);

		/** The three items of the upload's job row: the name, the state, the progress.
		 */
		const QList<QStandardItem*>& GetReprRow () const;
	protected slots:
		void handleUploadProgress (qint64 sent, qint64 total);
		virtual void handleError ();
		virtual void handleFinished () = 0;
	signals:
		void fileUploaded (const QString& filename, const QUrl& url);
	};
}
