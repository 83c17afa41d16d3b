/*
 * Serves colours from a table keyed by section and key.
 */
#include "fakecolorthememanager.h"

namespace Velnor::TestSupport
{
	void FakeColorThemeManager::SetColor (const QString& section, const QString& key, const QColor& color)
	{
		// Emits nothing, unlike SetTheme ().
		Colors_ [{ section, key }] = color;
	}

	void FakeColorThemeManager::SetTheme (const QHash<QPair<QString, QString>, QColor>& colors)
	{
		Colors_ = colors;
		// The signal follows the swap, so a slot that reads colours at once gets the new ones.
		emit themeChanged ();
	}

	QColor FakeColorThemeManager::GetQMLColor (const QString& section, const QString& key)
	{
		++Reads_;
		return Colors_.value ({ section, key });
	}

	QObject* FakeColorThemeManager::GetQObject ()
	{
		return this;
	}
}
