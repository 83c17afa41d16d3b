/*
 * Serves icons by name from a map the test fills and logs each requested name; UpdateIconset goes
 * through GetIcon, so its lookups are logged too.
 */
#include "fakeiconthememanager.h"
#include <QAction>
#include <QVariant>

namespace Velnor::TestSupport
{
	QIcon FakeIconThemeManager::GetIcon (const QString& on, const QString&)
	{
		Requests_ << on;
		return Icons_.value (on);
	}

	void FakeIconThemeManager::UpdateIconset (const QList<QAction*>& actions)
	{
		for (const auto action : actions)
			action->setIcon (GetIcon (action->property ("ActionIcon").toString ()));
	}

	void FakeIconThemeManager::ManageWidget (QObject*)
	{
	}

	void FakeIconThemeManager::RegisterChangeHandler (const std::function<void ()>&)
	{
	}
}
