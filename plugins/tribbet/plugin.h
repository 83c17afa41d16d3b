/*
 * Declares the plug-in object, which presents web file storage and a job list to the application
 * and keeps the upload manager and job model behind them.
 */
#pragma once

#include <memory>
#include <QObject>
#include <QUrl>
#include <interfaces/iinfo.h>
#include <interfaces/ijobholder.h>
#include <interfaces/iwebfilestorage.h>

class QStandardItemModel;

namespace Velnor::Tribbet
{
	class ServicesManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IJobHolder
				 , public IWebFileStorage
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Tribbet")
		Q_INTERFACES (Velnor::IInfo Velnor::IJobHolder Velnor::IWebFileStorage)

		std::shared_ptr<ServicesManager> Manager_;
		/* A child of the plug-in, so it is destroyed after the member Manager_; uploads that end
		   with the manager can still remove their rows from it. */
		QStandardItemModel *ReprModel_ = nullptr;
		QString FileHost_;
	public:
		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		void Release () override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		/* Null until Init has created the model. */
		QAbstractItemModel* GetJobsModel () const override;

		QStringList GetServiceNames () const override;
		void UploadFile (const QString& filename, const QString& service) override;
	signals:
		void fileUploaded (const QString& filename, const QUrl& url);
	};
}
