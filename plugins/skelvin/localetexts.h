#pragma once

#include <QString>
#include <util/network/localeentry.h>

class QComboBox;

namespace Velnor::Skelvin
{
	/** The entry as the locale it names: the C locale (language C, as the default locale
	 * under LANG=C) counts as English (United States), as Qt's QLocale::C behaves.
	 */
	LocaleEntry ResolveCLocale (const LocaleEntry& entry);

	/** The entry's language tag: "*" for any language, the language code alone for any
	 * country ("de", "fil"), else the language and country codes with a hyphen ("de-DE").
	 * Empty for a language code that Qt does not know.
	 */
	QString GetLanguageTag (const LocaleEntry& entry);

	/** The quality as the header carries it: 0 to 1, at most three decimals. */
	QString FormatQuality (double quality);

	/** "Any country" for country 0, else the country's native name. */
	QString GetCountryName (int language, int country);

	/** The Accept-Language value: "<tag>;q=<quality>" for each entry with a tag, joined by
	 * ", "; empty for an empty list.
	 */
	QString BuildHeaderValue (const LocaleEntries_t& entries);

	/** Every language but the C locale, sorted by name, each with its code as user data. */
	void FillLanguageChoices (QComboBox *box);

	/** The countries of the language and "Any country", sorted by name, codes as user data. */
	void FillCountryChoices (QComboBox *box, int language);
}
