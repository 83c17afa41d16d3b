// A colour theme from arbitrary bytes: before the first NUL byte its "colors.rc", after it
// its "qml.rc" (without a NUL byte, a theme of "qml.rc" alone). Once applied, every named
// colour of "qml.rc" is known, the hovered tool button colours fall back to the selected
// ones, and applying the theme again over the same palette gives the same colours.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <themes/colorthemeengine.h>
#include "../fuzzsupport.h"

namespace
{
	QString ThemeDir ()
	{
		return QDir::homePath () + "/.velnor/data/themes/fuzz";
	}

	void Write (const QString& path, const QByteArray& data)
	{
		QFile file { path };
		VELNOR_FUZZ_CHECK (file.open (QIODevice::WriteOnly | QIODevice::Truncate) && file.write (data) == data.size ());
	}

	Velnor::ColorThemeEngine *Engine = nullptr;
	QPalette *Startup = nullptr;

	// "Palette." values of "colors.rc" name the palette applied before: each application
	// starts from the same one.
	void Apply ()
	{
		QApplication::setPalette (*Startup);
		Engine->SetTheme ("fuzz");
	}

	using Colors_t = QHash<QString, QHash<QString, QColor>>;

	// The colours the engine gives for every key of the file, and the two fallbacks.
	Colors_t Read (QSettings& qml)
	{
		Colors_t result;
		for (const auto& group : qml.childGroups ())
		{
			qml.beginGroup (group);
			for (const auto& key : qml.childKeys ())
				result [group] [key] = Engine->GetQMLColor (group, key);
			qml.endGroup ();
		}
		for (const auto& key : { "HoveredTopColor", "HoveredBottomColor", "SelectedTopColor", "SelectedBottomColor" })
			result ["ToolButton"] [key] = Engine->GetQMLColor ("ToolButton", key);
		return result;
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	QDir {}.mkpath (ThemeDir ());
	Write (ThemeDir () + "/qml.rc", {});
	Startup = new QPalette { QApplication::palette () };
	Engine = new Velnor::ColorThemeEngine { [] { return QList<QWidget*> {}; } };
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto nul = bytes.indexOf ('\0');
	QFile::remove (ThemeDir () + "/colors.rc");
	if (nul >= 0)
		Write (ThemeDir () + "/colors.rc", bytes.left (nul));
	Write (ThemeDir () + "/qml.rc", bytes.mid (nul + 1));

	bool applied = false;
	const auto connection = QObject::connect (Engine,
			&Velnor::ColorThemeEngine::themeChanged,
			[&applied] { applied = true; });
	Apply ();
	if (!applied)
	{
		QObject::disconnect (connection);
		return 0;
	}

	QSettings qml { ThemeDir () + "/qml.rc", QSettings::IniFormat };
	const auto& colors = Read (qml);
	qml.beginGroup ("ToolButton");
	if (!qml.contains ("HoveredTopColor"))
		VELNOR_FUZZ_CHECK (colors ["ToolButton"] ["HoveredTopColor"] == colors ["ToolButton"] ["SelectedTopColor"]);
	if (!qml.contains ("HoveredBottomColor"))
		VELNOR_FUZZ_CHECK (colors ["ToolButton"] ["HoveredBottomColor"] == colors ["ToolButton"] ["SelectedBottomColor"]);
	qml.endGroup ();

	Apply ();
	QObject::disconnect (connection);
	VELNOR_FUZZ_CHECK (Read (qml) == colors);
	return 0;
}
