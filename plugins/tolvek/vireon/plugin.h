#pragma once

#include <memory>
#include <QObject>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/ientityhandler.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include "entryeventsmanager.h"

namespace Velnor::Tolvek
{
	class IProxyObject;
}

namespace Velnor::Tolvek::Vireon
{
	class EventsSettingsManager;
	class IconsManager;
	class XmlSettingsManager;

	/** Shows beside each contact-list entry of the messenger one fading circle
	 * per kind of recent event, fed by the messenger's notification entities.
	 *
	 * Release destroys the managers; from then on entities, the icon hook and
	 * the slots do nothing.
	 */
	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public IHaveSettings
				 , public IEntityHandler
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Tolvek.Vireon")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::IHaveSettings Velnor::IEntityHandler)

		const Clock_f Clock_;
		std::unique_ptr<XmlSettingsManager> Settings_;
		std::unique_ptr<EventsSettingsManager> EventsSettings_;
		std::unique_ptr<EntryEventsManager> EventsManager_;
		std::unique_ptr<IconsManager> IconsManager_;
		XmlSettingsDialog_ptr SettingsDialog_;
		IProxyObject *HostProxy_ = nullptr;
		bool Released_ = false;
	public:
		/** The rates read the time from the clock. */
		explicit Plugin (Clock_f clock = &QDateTime::currentDateTime);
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

		HandleTestResult CouldHandle (const Entity& entity) const override;
		void Handle (Entity entity) override;

		XmlSettingsManager* GetSettingsManager () const;
		EventsSettingsManager* GetEventsSettingsManager () const;
		EntryEventsManager* GetEventsManager () const;
		IconsManager* GetIconsManager () const;
	public slots:
		void initPlugin (QObject *proxy);
		void hookCollectContactIcons (Velnor::IHookProxy_ptr proxy, QObject *entry, QList<QIcon>& icons);
	private slots:
		void handleIconsUpdated (const QByteArray& entryId);
		void handleEnableVireonChanged ();
	};
}
