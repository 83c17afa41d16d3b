#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <interfaces/core/iiconthememanager.h>

namespace Velnor::TestSupport
{
	/** An icon theme manager for tests: every name has an icon (a plain pixmap
	 * coloured after the name, or the one a test set in Icons_) unless it is in
	 * Missing_, and the names asked for are recorded.
	 */
	class FakeIconThemeManager : public IIconThemeManager
	{
	public:
		QStringList Asked_;
		QList<QAction*> Updated_;
		QList<QObject*> Managed_;
		/** Icons given in place of the coloured ones. */
		QHash<QString, QIcon> Icons_;

		/** Names the theme has no icon for: they give a null icon. */
		QSet<QString> Missing_;

		/** The icon it gives for the name. */
		static QIcon MakeIcon (const QString& name);

		QIcon GetIcon (const QString& on, const QString& off) override;
		void UpdateIconset (const QList<QAction*>& actions) override;
		void ManageWidget (QObject *widget) override;
		void RegisterChangeHandler (const std::function<void ()>& handler) override;
	};
}
