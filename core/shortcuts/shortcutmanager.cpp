#include "shortcuts/shortcutmanager.h"

namespace Velnor
{
	ShortcutManager::ShortcutManager (QObject *parent)
	: QObject { parent }
	{
	}

	void ShortcutManager::AddObject (QObject *object)
	{
		if (!Objects_.contains (object))
			Objects_ << object;
	}

	QObjectList ShortcutManager::GetObjects () const
	{
		return Objects_;
	}

	bool ShortcutManager::HasObject (QObject *object) const
	{
		return Objects_.contains (object);
	}

	QKeySequences_t ShortcutManager::GetShortcuts (QObject*, const QString&)
	{
		return {};
	}
}
