#pragma once

#include <QString>
#include <util/network/localeentry.h>

class QComboBox;

namespace Velnor::Skelvin
{
	/** The entry's language tag: "*" for any language, the language code alone for any
	 * country, else the locale name with a hyphen ("de-DE").
	 */
	QString GetLanguageTag (const LocaleEntry& entry);

	/** "Any country" for country 0, else the country's native name. */
	QString GetCountryName (int language, int country);

	/** The Accept-Language value: "<tag>;q=<quality>" for each entry, joined by ", ". */
	QString BuildHeaderValue (const LocaleEntries_t& entries);

	/** Every language but the C locale, sorted by name, each with its code as user data. */
	void FillLanguageChoices (QComboBox *box);

	/** The countries of the language and "Any country", sorted by name, codes as user data. */
	void FillCountryChoices (QComboBox *box, int language);
}
