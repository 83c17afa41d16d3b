/*
 * Offers one configurable file host as an upload service: it opens the file and hands it to a
 * BitcheesePending, which does the transfer.
 */
#include "bitcheeseservice.h"
#include <memory>
#include <QFile>
#include <QtDebug>
#include <util/util/signature.h>
#include "bitcheesepending.h"

namespace Velnor::Tribbet
{
	BitcheeseService::BitcheeseService (const QString& host, const ICoreProxy_ptr& proxy, QObject *parent)
	: ServiceBase { proxy, parent }
	, Host_ { host }
	{
	}

	QString BitcheeseService::GetName () const
	{
		return Host_;
	}

	qint64 BitcheeseService::GetMaxFileSize () const
	{
		// 41 MiB, that is 42,991,616 bytes.
		return 41 * 1024 * 1024;
	}

	PendingUploadBase* BitcheeseService::UploadFile (const QString& path)
	{
		// A file that cannot be read is refused before anything is sent.
		auto file = std::make_unique<QFile> (path);
		if (!file->open (QIODevice::ReadOnly))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot open"
					<< path
					<< file->errorString ();
			return nullptr;
		}

		// The upload takes over the open file, and as a child of this service it is destroyed with
		// it at the latest.
		return new BitcheesePending { path, file.release (), Host_, Proxy_, this };
	}
}
