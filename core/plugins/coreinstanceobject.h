#pragma once

#include <memory>
#include <QObject>
#include <interfaces/iinfo.h>
#include <interfaces/ipluginready.h>

namespace Velnor
{
	namespace Util
	{
		class XmlSettingsDialog;
	}

	class CorePlugin2Manager;
	class ShortcutManager;
	class SettingsTab;
	class IShortcutProxy;

	/** The core as a plug-in of its own: the first plug-in of the order and
	 * the host of the core's sub-plug-ins, which it hands to the hook relay.
	 */
	class CoreInstanceObject : public QObject
							 , public IInfo
							 , public IPluginReady
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IInfo Velnor::IPluginReady)

		std::shared_ptr<Util::XmlSettingsDialog> SettingsDialog_;
		SettingsTab *SettingsTab_;
		CorePlugin2Manager *Plugin2Manager_;
		ShortcutManager *ShortcutManager_;

		ICoreProxy_ptr Proxy_;
		int SettingsTabRequests_ = 0;
	public:
		explicit CoreInstanceObject (QObject *parent = nullptr);
		~CoreInstanceObject () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetExpectedPluginClasses () const override;
		void AddPlugin (QObject *plugin) override;

		/** The core settings page.
		 */
		std::shared_ptr<Util::XmlSettingsDialog> GetSettingsDialog () const;

		/** Opens the settings dashboard tab or brings it to the front.
		 */
		void OpenSettingsTab ();
		int GetSettingsTabRequests () const;

		CorePlugin2Manager* GetCorePlugin2Manager () const;
		SettingsTab* GetSettingsTab () const;
		IShortcutProxy* GetShortcutProxy () const;
		ShortcutManager* GetShortcutManager () const;
	};
}
