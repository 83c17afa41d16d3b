#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <interfaces/core/icolorthememanager.h>
#include <interfaces/core/iiconthememanager.h>

namespace Velnor::TestSupport
{
	/** An icon theme of icons set by name; other names give a null icon.
	 * Every asked name is recorded.
	 */
	class FakeIconThemeManager : public IIconThemeManager
	{
		QHash<QString, QIcon> Icons_;
		QList<std::function<void ()>> Handlers_;
	public:
		QStringList AskedNames_;

		void SetIcon (const QString& name, const QIcon& icon);
		/** Replaces the icons and calls the change handlers.
		 */
		void SetTheme (const QHash<QString, QIcon>& icons);

		QIcon GetIcon (const QString& on, const QString& off = {}) override;
		void UpdateIconset (const QList<QAction*>& actions) override;
		void ManageWidget (QObject *widget) override;
		void RegisterChangeHandler (const std::function<void ()>& handler) override;
	};

	/** A colour theme of colours set by section and key; unset ones are
	 * invalid. SetTheme () replaces them and emits themeChanged ().
	 */
	class FakeColorThemeManager : public QObject
							, public IColorThemeManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IColorThemeManager)

		QHash<QPair<QString, QString>, QColor> Colors_;
	public:
		int Reads_ = 0;

		void SetColor (const QString& section, const QString& key, const QColor& color);
		void SetTheme (const QHash<QPair<QString, QString>, QColor>& colors);

		QColor GetQMLColor (const QString& section, const QString& key) override;
		QObject* GetQObject () override;
	signals:
		void themeChanged () override;
	};
}
