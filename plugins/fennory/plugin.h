/*
 * Puts a file server under the control of the host's plugin interfaces, with the settings, address
 * list and settings page it needs. Init() creates them and Release() takes them down again; the
 * slots react to changed settings in between.
 */
#pragma once

#include <memory>
#include <QObject>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>

class QLabel;

namespace Velnor::Util
{
	class AddressesModelManager;
}

namespace Velnor::Fennory
{
	class Server;
	class XmlSettingsManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IHaveSettings
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Fennory")
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveSettings)

		std::unique_ptr<XmlSettingsManager> Settings_;
		std::shared_ptr<Server> Server_;
		/* Has the plugin as its parent, yet Release() deletes it before the settings it uses. */
		Util::AddressesModelManager *AddrMgr_ = nullptr;
		XmlSettingsDialog_ptr XSD_;
		QLabel *ServedAt_ = nullptr;
	public:
		Plugin ();
		~Plugin () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		void Release () override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		/** The running server, null while it is off. */
		std::shared_ptr<Server> GetServer () const;
		XmlSettingsManager* GetSettingsManager () const;
		Util::AddressesModelManager* GetAddressesManager () const;
	private:
		void StartServer ();
		void UpdateServedAt ();
	public slots:
		/* Init() registers this slot by its name in a string, so a rename must be made there too. */
		void handleEnableServerChanged ();
		void reapplyAddresses ();
	};
}
