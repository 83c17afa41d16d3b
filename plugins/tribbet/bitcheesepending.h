#pragma once

#include <QPointer>
#include "pendinguploadbase.h"

class QFile;
class QNetworkReply;

namespace Velnor::Util
{
	class FileBodyDevice;
}

namespace Velnor::Tribbet
{
	/** The upload of one file to the file host as a multipart form.
	 */
	class BitcheesePending : public PendingUploadBase
	{
		Q_OBJECT

		Util::FileBodyDevice *Body_;
		QPointer<QNetworkReply> Reply_;
	public:
		/** Sends the file, already opened for reading, which the upload takes over,
		 * to http://host/upload-file.
		 */
		BitcheesePending (const QString& path, QFile *file, const QString& host,
				const ICoreProxy_ptr& proxy, QObject *parent);
		~BitcheesePending () override;
	protected slots:
		void handleFinished () override;
	private:
		void NotifyFileChanged ();
	};
}
