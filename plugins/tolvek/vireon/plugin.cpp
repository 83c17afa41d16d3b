/*
 * Wires the managers together and links them to the host. A notification accepted by CouldHandle
 * is recorded by Handle; the changed rate makes the icons manager redraw, and its signal comes
 * back here to refresh the entry in the host. The icon hook then supplies the cached icons on
 * request. Init has to come before the hook can give icons, and initPlugin before any refresh
 * reaches the host.
 */
#include "plugin.h"
#include <QIcon>
#include <QTreeView>
#include <interfaces/apilevel.h>
#include <interfaces/interfaceids.h>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/gui/fitcolumns.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "eventssettingsmanager.h"
#include "iconsmanager.h"
#include "notificationrules.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Tolvek::Vireon
{
	Plugin::Plugin (Clock_f clock)
	: Clock_ { std::move (clock) }
	{
	}

	// The remaining members go in reverse order of declaration, so the icons manager is destroyed
	// before the managers it points to, and the settings last.
	Plugin::~Plugin ()
	{
		// The page refers to the managers and their table.
		SettingsDialog_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr)
	{
		Util::InstallTranslator ("tolvek_vireon", "velnor", "velnor");

		// The order follows the references: the settings serve all the managers, and the icons
		// manager takes pointers to the other two.
		Settings_ = std::make_unique<XmlSettingsManager> ();
		EventsSettings_ = std::make_unique<EventsSettingsManager> (*Settings_);
		EventsManager_ = std::make_unique<EntryEventsManager> (*Settings_, Clock_);
		IconsManager_ = std::make_unique<IconsManager> (EventsManager_.get (), EventsSettings_.get (), *Settings_);
		connect (IconsManager_.get (),
				&IconsManager::iconUpdated,
				this,
				&Plugin::handleIconsUpdated);

		SettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		SettingsDialog_->RegisterObject (Settings_.get (), "tolvekvireonsettings.xml");
		SettingsDialog_->SetDataSource ("EventsTypesDataView", EventsSettings_->GetModel ());
		// The page's one tree: the event kinds, whose names are long.
		if (const auto view = SettingsDialog_->findChild<QTreeView*> ())
			Util::FitColumnsOnFirstShow (view, { 0, 1 });

		Settings_->RegisterObject ("EnableVireon", this, "handleEnableVireonChanged");
	}

	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Tolvek.Vireon";
	}

	// The settings object and the dialog stay until destruction; null manager pointers and the
	// flag are what later calls test.
	void Plugin::Release ()
	{
		Released_ = true;
		HostProxy_ = nullptr;
		// The icons first: they refer to the other two.
		IconsManager_.reset ();
		EventsManager_.reset ();
		EventsSettings_.reset ();
	}

	QString Plugin::GetName () const
	{
		return "Tolvek Vireon";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Indicates contacts activity via color coding.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_TOLVEK_GENERAL };
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return SettingsDialog_;
	}

	HandleTestResult Plugin::CouldHandle (const Entity& e) const
	{
		if (Released_ || !IsEntryNotification (e))
			return {};
		return { 1000 };
	}

	// Events are recorded even while "EnableVireon" is off, so switching it on shows the recent
	// ones at once.
	void Plugin::Handle (Entity e)
	{
		if (EventsManager_)
			RecordNotification (*EventsManager_, e);
	}

	XmlSettingsManager* Plugin::GetSettingsManager () const
	{
		return Settings_.get ();
	}

	EventsSettingsManager* Plugin::GetEventsSettingsManager () const
	{
		return EventsSettings_.get ();
	}

	EntryEventsManager* Plugin::GetEventsManager () const
	{
		return EventsManager_.get ();
	}

	IconsManager* Plugin::GetIconsManager () const
	{
		return IconsManager_.get ();
	}

	// A proxy arriving after Release is ignored, which keeps HostProxy_ null for good. An object
	// that is not an IProxyObject also leaves it null, and refreshes are then skipped.
	void Plugin::initPlugin (QObject *proxy)
	{
		if (Released_)
			return;
		HostProxy_ = qobject_cast<IProxyObject*> (proxy);
	}

	void Plugin::hookCollectContactIcons (IHookProxy_ptr, QObject *entryObj, QList<QIcon>& icons)
	{
		// An existing icons manager implies existing settings, as Init creates them first, so this
		// one test covers both.
		if (!IconsManager_ || !Settings_->property ("EnableVireon").toBool ())
			return;

		const auto entry = qobject_cast<ICLEntry*> (entryObj);
		if (!entry)
			return;

		const auto& own = IconsManager_->GetEntryIcons (entry->EntryId ().toUtf8 ());
		// The plug-in's icons go in front of those already collected.
		if (!own.isEmpty ())
			icons = own + icons;
	}

	void Plugin::handleIconsUpdated (const QByteArray& entryId)
	{
		if (!HostProxy_)
			return;
		// The ID is turned back from the UTF-8 form used as key; an entry the host no longer finds
		// is passed over.
		if (const auto entry = HostProxy_->FindEntry (QString::fromUtf8 (entryId), {}))
			HostProxy_->RefreshEntryIcons (entry);
	}

	void Plugin::handleEnableVireonChanged ()
	{
		if (!HostProxy_)
			return;
		// Every listed entry is refreshed, since switching off must also clear icons already
		// shown.
		for (const auto accountObj : HostProxy_->ListAccounts ())
			if (const auto account = qobject_cast<IAccount*> (accountObj))
				for (const auto entry : account->ListEntries ())
					HostProxy_->RefreshEntryIcons (entry);
	}
}
