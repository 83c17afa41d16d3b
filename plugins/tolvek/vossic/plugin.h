#pragma once

#include <memory>
#include <QObject>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/core/ihookproxy.h>

namespace Velnor::Tolvek
{
	class IProxyObject;
}

namespace Velnor::Tolvek::Vossic
{
	class FPManager;
	class OtrHandler;
	class PrivKeyManager;

	/** Off-the-Record messaging for the messenger's one-to-one chats: once the
	 * host hands over its proxy, its hooks go through the session handler; the
	 * settings page lists the known fingerprints and the private keys.
	 *
	 * Without a usable host proxy or OTR directory the plug-in stays inert:
	 * every hook returns at once.
	 */
	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public IHaveSettings
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Tolvek.Vossic")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::IHaveSettings)

		ICoreProxy_ptr CoreProxy_;
		IProxyObject *HostProxy_ = nullptr;
		XmlSettingsDialog_ptr SettingsDialog_;
		std::unique_ptr<OtrHandler> OtrHandler_;
		std::unique_ptr<FPManager> FPManager_;
		std::unique_ptr<PrivKeyManager> PrivKeyManager_;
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

		QSet<QByteArray> GetPluginClasses () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;
	public slots:
		void initPlugin (QObject *proxy);

		void hookEntryActionAreasRequested (Velnor::IHookProxy_ptr proxy, QObject *action, QObject *entry);
		void hookEntryActionsRemoved (Velnor::IHookProxy_ptr proxy, QObject *entry);
		void hookEntryActionsRequested (Velnor::IHookProxy_ptr proxy, QObject *entry);
		void hookGotMessage (Velnor::IHookProxy_ptr proxy, QObject *message);
		void hookMessageCreated (Velnor::IHookProxy_ptr proxy, QObject *chatTab, QObject *message);
	};
}
