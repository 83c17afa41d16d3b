#include "plugins/coreinstanceobject.h"
#include <interfaces/interfaceids.h>
#include <xsd/xmlsettingsdialog.h>
#include "plugins/coreplugin2manager.h"
#include "windows/settingstab.h"
#include "shortcuts/shortcutmanager.h"

namespace Velnor
{
	CoreInstanceObject::CoreInstanceObject (QObject *parent)
	: QObject { parent }
	, SettingsDialog_ { std::make_shared<Util::XmlSettingsDialog> () }
	, SettingsTab_ { new SettingsTab }
	, Plugin2Manager_ { new CorePlugin2Manager }
	, ShortcutManager_ { new ShortcutManager }
	{
	}

	CoreInstanceObject::~CoreInstanceObject ()
	{
		delete ShortcutManager_;
		delete Plugin2Manager_;
		delete SettingsTab_;
	}

	void CoreInstanceObject::Init (ICoreProxy_ptr proxy)
	{
		Proxy_ = proxy;
	}

	void CoreInstanceObject::SecondInit ()
	{
	}

	void CoreInstanceObject::Release ()
	{
		Proxy_.reset ();
	}

	QByteArray CoreInstanceObject::GetUniqueID () const
	{
		return "org.Velnor.CoreInstance";
	}

	QString CoreInstanceObject::GetName () const
	{
		return "Velnor";
	}

	QString CoreInstanceObject::GetInfo () const
	{
		return tr ("Velnor Core module.");
	}

	QIcon CoreInstanceObject::GetIcon () const
	{
		return QIcon { "vnicons:/resources/images/velnor.svg" };
	}

	QSet<QByteArray> CoreInstanceObject::GetExpectedPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_CORE };
	}

	void CoreInstanceObject::AddPlugin (QObject *plugin)
	{
		Plugin2Manager_->AddPlugin (plugin);
	}

	void CoreInstanceObject::OpenSettingsTab ()
	{
		++SettingsTabRequests_;
	}

	int CoreInstanceObject::GetSettingsTabRequests () const
	{
		return SettingsTabRequests_;
	}

	std::shared_ptr<Util::XmlSettingsDialog> CoreInstanceObject::GetSettingsDialog () const
	{
		return SettingsDialog_;
	}

	CorePlugin2Manager* CoreInstanceObject::GetCorePlugin2Manager () const
	{
		return Plugin2Manager_;
	}

	SettingsTab* CoreInstanceObject::GetSettingsTab () const
	{
		return SettingsTab_;
	}

	IShortcutProxy* CoreInstanceObject::GetShortcutProxy () const
	{
		return ShortcutManager_;
	}

	ShortcutManager* CoreInstanceObject::GetShortcutManager () const
	{
		return ShortcutManager_;
	}
}
