/*
 * Holds icon and colour themes in maps that a test fills and replaces, and records lookups. The
 * setters for single entries change the map silently, while both SetTheme methods also notify.
 */
#include "fakethememanagers.h"

namespace Velnor::TestSupport
{
	void FakeIconThemeManager::SetIcon (const QString& name, const QIcon& icon)
	{
		Icons_ [name] = icon;
	}

	void FakeIconThemeManager::SetTheme (const QHash<QString, QIcon>& icons)
	{
		Icons_ = icons;
		// The new icons are in place before the handlers run, so a handler that calls GetIcon gets
		// them.
		for (const auto& handler : Handlers_)
			handler ();
	}

	QIcon FakeIconThemeManager::GetIcon (const QString& on, const QString&)
	{
		AskedNames_ << on;
		return Icons_.value (on);
	}

	void FakeIconThemeManager::UpdateIconset (const QList<QAction*>&)
	{
	}

	void FakeIconThemeManager::ManageWidget (QObject*)
	{
	}

	void FakeIconThemeManager::RegisterChangeHandler (const std::function<void ()>& handler)
	{
		Handlers_ << handler;
	}

	void FakeColorThemeManager::SetColor (const QString& section, const QString& key, const QColor& color)
	{
		Colors_ [{ section, key }] = color;
	}

	void FakeColorThemeManager::SetTheme (const QHash<QPair<QString, QString>, QColor>& colors)
	{
		Colors_ = colors;
		emit themeChanged ();
	}

	QColor FakeColorThemeManager::GetQMLColor (const QString& section, const QString& key)
	{
		// Lookups of unset colours count as well.
		++Reads_;
		return Colors_.value ({ section, key });
	}

	QObject* FakeColorThemeManager::GetQObject ()
	{
		return this;
	}
}
