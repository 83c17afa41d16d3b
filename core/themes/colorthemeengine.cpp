/*
 * Turns a theme directory into colours: a palette for the application and its windows, and a table
 * of named colours for QML. SetTheme makes its checks before it changes anything, so a refused
 * theme leaves the current one whole, and emits themeChanged once both parts are in place. Both
 * files go through ParseColor, which takes number lists and references to the application palette.
 */
#include "themes/colorthemeengine.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>
#include <QtDebug>
#include <util/sys/resourceloader.h>
#include <util/util/signature.h>

namespace Velnor
{
	namespace
	{
		QPalette::ColorRole GetPaletteRole (const QString& name)
		{
			static const QHash<QString, QPalette::ColorRole> roles
			{
				{ "Window", QPalette::Window },
				{ "WindowText", QPalette::WindowText },
				{ "BrightText", QPalette::BrightText },
				{ "Base", QPalette::Base },
				{ "AlternateBase", QPalette::AlternateBase },
				{ "Text", QPalette::Text },
				{ "ToolTipBase", QPalette::ToolTipBase },
				{ "ToolTipText", QPalette::ToolTipText },
				{ "Button", QPalette::Button },
				{ "ButtonText", QPalette::ButtonText }
			};
			// A name outside the table, Highlight for one, gives the Window role.
			return roles.value (name, QPalette::Window);
		}

		QColor ParseColor (const QVariant& value)
		{
			// QSettings splits an unquoted comma list into a string list, and toString on a list
			// of several parts is empty, so "49,54,59" passes on to the number branch.
			// "Palette.Base" stays one string, and mid (8) leaves "Base".
			const auto& text = value.toString ();
			if (text.startsWith ("Palette."))
				return QApplication::palette ().color (GetPaletteRole (text.mid (8)));

			const auto& parts = value.toStringList ();
			// Three parts are red, green and blue, and a fourth is alpha: "49,54,59,128" is about
			// half transparent. A part that is not a number counts as 0.
			if (parts.size () == 3 || parts.size () == 4)
			{
				QColor color { parts.at (0).toInt (), parts.at (1).toInt (), parts.at (2).toInt () };
				if (parts.size () == 4)
					color.setAlpha (parts.at (3).toInt ());
				return color;
			}

			// A missing key ends up here too, since an empty value has no parts. The caller gets
			// an invalid QColor.
			qWarning () << VELNOR_FUNC_INFO
					<< "wrong color"
					<< value
					<< parts;
			return {};
		}

		void SetPaletteRole (QPalette& palette, QSettings& settings,
				QPalette::ColorRole role, const QString& group, const QString& key)
		{
			// Every beginGroup needs its endGroup, or the next role would be looked up inside this
			// group.
			settings.beginGroup ("Colors:" + group);
			const auto& color = ParseColor (settings.value (key));
			// All three states share one colour, so the palette does not set disabled widgets
			// apart.
			for (const auto colorGroup : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
				palette.setBrush (colorGroup, role, color);
			settings.endGroup ();
		}

		void FillPalette (QPalette& palette, QSettings& settings)
		{
			const struct
			{
				QPalette::ColorRole Role_;
				const char *Group_;
				const char *Key_;
			} entries []
			{
				{ QPalette::Window, "Window", "BackgroundNormal" },
				{ QPalette::WindowText, "Window", "ForegroundNormal" },
				{ QPalette::BrightText, "Window", "ForegroundPositive" },
				{ QPalette::Link, "Window", "ForegroundLink" },
				{ QPalette::LinkVisited, "Window", "ForegroundVisited" },
				{ QPalette::Base, "View", "BackgroundNormal" },
				{ QPalette::AlternateBase, "View", "BackgroundAlternate" },
				{ QPalette::Text, "View", "ForegroundNormal" },
				{ QPalette::Button, "Button", "BackgroundNormal" },
				{ QPalette::ButtonText, "Button", "ForegroundNormal" },
				{ QPalette::ToolTipBase, "Tooltip", "BackgroundNormal" },
				{ QPalette::ToolTipText, "Tooltip", "ForegroundNormal" },
				{ QPalette::Highlight, "Selection", "BackgroundNormal" },
				{ QPalette::HighlightedText, "Selection", "ForegroundNormal" }
			};
			for (const auto& entry : entries)
				SetPaletteRole (palette, settings, entry.Role_, entry.Group_, entry.Key_);
		}
	}

	// The palette is copied before SetTheme can replace the application's, which keeps the
	// original as the base for every theme.
	ColorThemeEngine::ColorThemeEngine (WindowsGetter_f windows, QObject *parent)
	: QObject { parent }
	, GetWindows_ { std::move (windows) }
	, StartupPalette_ { QApplication::palette () }
	, Loader_ { new Util::ResourceLoader { "themes/", this } }
	{
		Loader_->AddLocalPrefix ();
		Loader_->AddGlobalPrefix ();
		Loader_->SetCacheParams (1, 0);
	}

	QColor ColorThemeEngine::GetQMLColor (const QString& section, const QString& key)
	{
		// The lookup inserts what it does not find, so an unknown name gives an invalid colour and
		// leaves an entry until FillQML clears the table.
		return QMLColors_ [section] [key];
	}

	QObject* ColorThemeEngine::GetQObject ()
	{
		return this;
	}

	QAbstractItemModel* ColorThemeEngine::GetThemesModel () const
	{
		return Loader_->GetSubElemModel ();
	}

	void ColorThemeEngine::SetTheme (const QString& name)
	{
		// A theme is one directory inside the themes folder: an empty name would
		// find the folder itself.
		const bool plainName = !name.isEmpty () &&
				name != "." && name != ".." &&
				!name.contains ('/');
		const auto& path = plainName ? Loader_->GetPath ({ name }) : QString {};
		if (path.isEmpty () || !QFileInfo { path }.isDir ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no theme"
					<< name;
			return;
		}

		// Starts from the startup palette and not the current one, so roles that the theme does
		// not set cannot keep colours of the previous theme.
		auto palette = StartupPalette_;

		const auto& colorsPath = path + "/colors.rc";
		if (QFile::exists (colorsPath))
		{
			QSettings colors { colorsPath, QSettings::IniFormat };
			// A file that cannot be read shows up as one without groups. Returning here, before
			// setPalette, keeps the old theme.
			if (colors.childGroups ().isEmpty ())
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "error opening colors file for"
						<< name;
				return;
			}
			FillPalette (palette, colors);
		}

		QApplication::setPalette (palette);
		for (const auto window : GetWindows_ ())
		{
			window->setPalette (palette);
			// Each child is set directly, so that one with a palette of its own follows the theme
			// as well.
			for (const auto widget : window->findChildren<QWidget*> ())
				widget->setPalette (palette);
		}

		// Has to come after setPalette: a "Palette." colour in this file is resolved against the
		// application palette, which must already be the new one. A missing file is not refused;
		// the old QML colours are still cleared.
		QSettings qml { path + "/qml.rc", QSettings::IniFormat };
		FillQML (qml);

		emit themeChanged ();
	}

	void ColorThemeEngine::FillQML (QSettings& settings)
	{
		QMLColors_.clear ();

		for (const auto& group : settings.childGroups ())
		{
			settings.beginGroup (group);
			auto& section = QMLColors_ [group];
			for (const auto& key : settings.childKeys ())
				section [key] = ParseColor (settings.value (key));
			settings.endGroup ();
		}

		const auto signature = VELNOR_FUNC_INFO;
		const auto fallback = [this, &settings, signature] (const QString& sectionName,
				const QString& key, const QString& fallbackKey)
		{
			auto& section = QMLColors_ [sectionName];
			if (section.contains (key))
				return;

			qWarning () << signature
					<< settings.fileName ()
					<< "lacks"
					<< (sectionName + "_" + key)
					<< "; falling back to"
					<< fallbackKey;
			// Copied to a local first, because inserting the new key can rehash the table and
			// would invalidate a reference into it.
			const auto color = section [fallbackKey];
			section [key] = color;
		};
		// Fills in only what the theme leaves out: with SelectedTopColor at 60,60,60 and no
		// HoveredTopColor, both become 60,60,60.
		fallback ("ToolButton", "HoveredTopColor", "SelectedTopColor");
		fallback ("ToolButton", "HoveredBottomColor", "SelectedBottomColor");
	}
}
