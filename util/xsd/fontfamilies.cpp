/*
 * Holds the one table that ties each web font family to its setting name, form label, chooser name
 * and check box text.
 */
#include "fontfamilies.h"
#include <QObject>

namespace Velnor::Util
{
	const QList<FontFamilyInfo>& GetFontFamilies ()
	{
		// Built on the first call and kept until the program ends, so the returned reference stays
		// valid. The texts are translated at that moment: a translator installed later does not
		// change them.
		static const QList<FontFamilyInfo> families
		{
			{ QWebSettings::StandardFont, "StandardFont",
				QObject::tr ("Standard font:"), "StandardChooser_", QObject::tr ("Standard font") },
			{ QWebSettings::FixedFont, "FixedFont",
				QObject::tr ("Monospace font:"), "FixedChooser_", QObject::tr ("Monospace font") },
			{ QWebSettings::SerifFont, "SerifFont",
				QObject::tr ("Serif font:"), "SerifChooser_", QObject::tr ("Serif font") },
			{ QWebSettings::SansSerifFont, "SansSerifFont",
				QObject::tr ("Sans-serif font:"), "SansSerifChooser_", QObject::tr ("Sans-serif font") },
			{ QWebSettings::CursiveFont, "CursiveFont",
				QObject::tr ("Cursive font:"), "CursiveChooser_", QObject::tr ("Cursive font") },
			{ QWebSettings::FantasyFont, "FantasyFont",
				QObject::tr ("Fantasy font:"), "FantasyChooser_", QObject::tr ("Fantasy font") },
		};
		return families;
	}
}
