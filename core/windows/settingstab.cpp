#include "windows/settingstab.h"

namespace Velnor
{
	SettingsTab::SettingsTab (QWidget *parent)
	: QWidget { parent }
	{
	}

	QObject* SettingsTab::GetShownPlugin () const
	{
		return Shown_;
	}

	void SettingsTab::showSettingsFor (QObject *plugin)
	{
		if (!plugin || !plugin->qt_metacast ("org.Morvane.Velnor.IHaveSettings/1.0"))
			return;
		Shown_ = plugin;
	}
}
