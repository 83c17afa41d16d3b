#pragma once

#include <QHash>
#include <QStringList>
#include <interfaces/core/iiconthememanager.h>

namespace Velnor::TestSupport
{
	/** An icon theme of the icons a test puts into it; every request is recorded.
	 */
	class FakeIconThemeManager : public IIconThemeManager
	{
	public:
		QHash<QString, QIcon> Icons_;
		QStringList Requests_;

		QIcon GetIcon (const QString& on, const QString& off = {}) override;
		void UpdateIconset (const QList<QAction*>& actions) override;
		void ManageWidget (QObject *widget) override;
		void RegisterChangeHandler (const std::function<void ()>& handler) override;
	};
}
