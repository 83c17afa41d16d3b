/*
 * Presents the certificate store to the host as a plug-in with a settings page. Init builds both,
 * the page's buttons arrive at handleSettingsButton, which opens the windows, and Release or the
 * destructor closes those windows before deleting the store.
 */
#pragma once

#include <memory>
#include <QList>
#include <QObject>
#include <QPointer>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>

namespace Velnor::Gavrel
{
	class AcceptedRejectedDialog;
	class Manager;
	class ManagerDialog;
	class XmlSettingsManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IHaveSettings
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Gavrel")
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveSettings)

		ICoreProxy_ptr Proxy_;
		std::unique_ptr<XmlSettingsManager> Settings_;
		XmlSettingsDialog_ptr XmlSettingsDialog_;
		Manager *Manager_ = nullptr;

		// The open windows hold the store by a raw pointer: they go before it.
		QList<QPointer<ManagerDialog>> ManagerDialogs_;
		// Entries turn null when their window is closed, since the windows delete themselves.
		QList<QPointer<AcceptedRejectedDialog>> ExceptionsEditors_;
	public:
		Plugin ();
		~Plugin () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		// Null before Init and again after Release; the plug-in keeps ownership.
		Manager* GetManager () const;
	public slots:
		void handleSettingsButton (const QString& name);
	private:
		void CloseWindows ();
	};
}
