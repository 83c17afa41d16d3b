/*
 * Connects the upload services to the application: uploads start through ServicesManager, their
 * rows go into one job model, and finished addresses are passed on by signal. Init has to run
 * first, as it creates both the manager and the model.
 */
#include "plugin.h"
#include <QIcon>
#include <QStandardItemModel>
#include <interfaces/apilevel.h>
#include <util/util/translator.h>
#include "pendinguploadbase.h"
#include "servicesmanager.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Tribbet
{
	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("tribbet");

		// Read once and kept, so the host the manager uses and the one GetInfo names stay the
		// same.
		FileHost_ = XmlSettingsManager {}.GetFileHost ();
		Manager_ = std::make_shared<ServicesManager> (proxy, FileHost_);
		connect (Manager_.get (),
				&ServicesManager::fileUploaded,
				this,
				&Plugin::fileUploaded);

		ReprModel_ = new QStandardItemModel { this };
	}

	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Tribbet";
	}

	void Plugin::Release ()
	{
		// Running uploads stop and take their rows with them.
		Manager_.reset ();
	}

	QString Plugin::GetName () const
	{
		return "Tribbet";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Uploads files to filebin services without registration, like %1.").arg (FileHost_);
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	QAbstractItemModel* Plugin::GetJobsModel () const
	{
		return ReprModel_;
	}

	QStringList Plugin::GetServiceNames () const
	{
		return Manager_ ? Manager_->GetNames ({}) : QStringList {};
	}

	void Plugin::UploadFile (const QString& filename, const QString& service)
	{
		// After Release there is no manager, and requests are ignored.
		if (!Manager_)
			return;

		// Without an upload object, no row is added. Otherwise the model takes over the items
		// until the upload removes its row.
		if (const auto upload = Manager_->Upload (filename, service))
			ReprModel_->appendRow (upload->GetReprRow ());
	}
}
