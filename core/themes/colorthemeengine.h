#pragma once

#include <functional>
#include <QObject>
#include <QHash>
#include <QPalette>
#include <interfaces/core/icolorthememanager.h>

class QAbstractItemModel;
class QSettings;

namespace Velnor
{
	namespace Util
	{
		class ResourceLoader;
	}

	/** Colour themes: directories in the "themes/" resources (the user's first) holding
	 * "colors.rc", the palette of the application and of every main window, and
	 * "qml.rc", the named colours of the QML views.
	 */
	class ColorThemeEngine : public QObject
						   , public IColorThemeManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IColorThemeManager)
	public:
		using WindowsGetter_f = std::function<QList<QWidget*> ()>;
	private:
		const WindowsGetter_f GetWindows_;
		const QPalette StartupPalette_;
		QHash<QString, QHash<QString, QColor>> QMLColors_;
		Util::ResourceLoader * const Loader_;
	public:
		/** @param windows gives the main windows that take the palette, in window order.
		 */
		explicit ColorThemeEngine (WindowsGetter_f windows, QObject *parent = nullptr);

		QColor GetQMLColor (const QString& section, const QString& key) override;
		QObject* GetQObject () override;

		/** The theme directories found, for the choice of "ColorTheme".
		 */
		QAbstractItemModel* GetThemesModel () const;

		/** Applies the theme; an unknown theme or an unreadable "colors.rc" keeps the
		 * current one.
		 */
		void SetTheme (const QString& name);
	private:
		void FillQML (QSettings& settings);
	signals:
		void themeChanged () override;
	};
}
