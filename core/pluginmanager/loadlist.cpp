#include "pluginmanager/loadlist.h"
#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <util/util/settingsstorefile.h>

namespace Velnor
{
	namespace
	{
		QString Key (const QString& path, const QString& key)
		{
			// Paths hold slashes: the group is the path itself, as beginGroup () makes it.
			return "Plugins/" + path + '/' + key;
		}
	}

	LoadList::LoadList ()
	: Settings_ { Util::OpenSettingsStore (QCoreApplication::organizationName (),
			QCoreApplication::applicationName () + "-pg") }
	{
	}

	LoadList::~LoadList () = default;

	bool LoadList::IsAllowed (const QString& path) const
	{
		return Read (path, "AllowLoad", true).toBool ();
	}

	void LoadList::SetAllowed (const QString& path, bool allowed)
	{
		Write (path, "AllowLoad", allowed);

		// A choice is written at the next pass of the event loop, as QSettings does by itself;
		// with texts held back QSettings does not ask for that pass again.
		if (HeldBack_ && !ChoicePending_)
			QCoreApplication::postEvent (Settings_.get (), new QEvent { QEvent::UpdateRequest });
		ChoicePending_ = true;
	}

	QVariant LoadList::GetName (const QString& path) const
	{
		return Read (path, "Name");
	}

	QVariant LoadList::GetInfo (const QString& path) const
	{
		return Read (path, "Info");
	}

	void LoadList::SetName (const QString& path, const QString& name)
	{
		Write (path, "Name", name);
		HoldBack ();
	}

	void LoadList::SetInfo (const QString& path, const QString& info)
	{
		Write (path, "Info", info);
		HoldBack ();
	}

	void LoadList::HoldBack ()
	{
		// QSettings writes itself at the next pass of the event loop, which the loading
		// pass runs for the splash screen: the names and descriptions wait for Sync
		// (or the end of the list) instead, unless a choice waits for that pass.
		if (ChoicePending_)
			return;
		QCoreApplication::removePostedEvents (Settings_.get (), QEvent::UpdateRequest);
		HeldBack_ = true;
	}

	void LoadList::Sync ()
	{
		Settings_->sync ();
		HeldBack_ = false;
		ChoicePending_ = false;
	}

	QVariant LoadList::Read (const QString& path, const QString& key, const QVariant& def) const
	{
		return Settings_->value (Key (path, key), def);
	}

	void LoadList::Write (const QString& path, const QString& key, const QVariant& value)
	{
		// Every start records the same names: the file is rewritten only for a change.
		const auto& fullKey = Key (path, key);
		if (!Settings_->contains (fullKey) || Settings_->value (fullKey) != value)
			Settings_->setValue (fullKey, value);
	}
}
