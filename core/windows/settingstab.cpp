#include "windows/settingstab.h"
#include <interfaces/interfaceids.h>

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
		if (!plugin || !plugin->qt_metacast (VELNOR_IID_IHAVESETTINGS))
			return;
		Shown_ = plugin;
	}
}
