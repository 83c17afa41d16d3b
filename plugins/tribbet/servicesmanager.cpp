/*
 * Picks a file host by name, starts an upload on it and relays the upload's completion signal as
 * the manager's own. A caller gets the usable names from GetNames and passes one to Upload, which
 * does not check the size again.
 */
#include "servicesmanager.h"
#include <QFileInfo>
#include <QtDebug>
#include <util/util/signature.h>
#include "bitcheeseservice.h"
#include "pendinguploadbase.h"

namespace Velnor::Tribbet
{
	ServicesManager::ServicesManager (const ICoreProxy_ptr& proxy, const QString& fileHost)
	: Proxy_ { proxy }
	{
		Services_ << std::make_shared<BitcheeseService> (fileHost, Proxy_, this);
	}

	ServicesManager::~ServicesManager () = default;

	QStringList ServicesManager::GetNames (const QString& path) const
	{
		const qint64 size = path.isEmpty () ? 0 : QFileInfo { path }.size ();

		QStringList result;
		for (const auto& service : Services_)
			if (size < service->GetMaxFileSize ())
				result << service->GetName ();
		return result;
	}

	PendingUploadBase* ServicesManager::Upload (const QString& path, const QString& name)
	{
		const auto pos = std::find_if (Services_.begin (), Services_.end (),
				[&name] (const auto& service) { return service->GetName () == name; });
		if (pos == Services_.end ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot find service"
					<< name;
			return nullptr;
		}

		const auto upload = (*pos)->UploadFile (path);
		if (!upload)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unable to upload"
					<< path
					<< "to"
					<< name;
			return nullptr;
		}

		// Connected only after UploadFile has returned, so an upload must report its result later,
		// from the event loop; a signal emitted inside UploadFile would not be relayed.
		connect (upload,
				&PendingUploadBase::fileUploaded,
				this,
				&ServicesManager::fileUploaded);
		return upload;
	}
}
