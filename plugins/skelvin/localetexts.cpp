/*
 * Turns locale entries into the text of an Accept-Language header and fills the combo boxes from
 * which a user picks a language and a country. BuildHeaderValue asks GetLanguageTag for each
 * entry's tag, which first maps the C locale through ResolveCLocale, and adds the quality from
 * FormatQuality. Entries hold their codes as plain integers, so GetLanguageTag checks the range
 * before casting them to Qt's enums.
 */
#include "localetexts.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QLocale>
#include <QtCore/private/qlocale_p.h>

namespace Velnor::Skelvin
{
	LocaleEntry ResolveCLocale (const LocaleEntry& entry)
	{
		if (entry.Language_ != QLocale::C)
			return entry;
		return { QLocale::English, entry.Country_ ? entry.Country_ : QLocale::UnitedStates, entry.Quality_ };
	}

	QString GetLanguageTag (const LocaleEntry& stored)
	{
		// QLocale (AnyLanguage, …) is the default locale, not the any-language one.
		if (stored.Language_ == QLocale::AnyLanguage)
			return "*";

		// The codes, not a locale made of them: Qt has no locale data for many languages
		// and countries, and falls back to another locale then.
		const auto& entry = ResolveCLocale (stored);
		if (entry.Language_ < 0 || entry.Language_ > QLocale::LastLanguage)
			return {};
		QString tag = QLocalePrivate::languageToCode (static_cast<QLocale::Language> (entry.Language_));
		// Country 0 and a country out of range both leave the language code alone, so 42 with
		// 100000 gives "de".
		if (entry.Country_ > 0 && entry.Country_ <= QLocale::LastCountry)
			tag += '-' + QLocalePrivate::countryToCode (static_cast<QLocale::Country> (entry.Country_));
		return tag;
	}

	QString FormatQuality (double quality)
	{
		// NaN, too: a stored value may be anything.
		if (!(quality > 0))
			return "0";
		if (quality >= 1)
			return "1";

		// 0.9 becomes "0.900" and is cut to "0.9"; 0.0004 becomes "0.000", then "0." and "0". The
		// point stops the loop, so zeros before it stay.
		auto text = QString::number (quality, 'f', 3);
		while (text.endsWith ('0'))
			text.chop (1);
		if (text.endsWith ('.'))
			text.chop (1);
		return text;
	}

	QString GetCountryName (int language, int country)
	{
		if (country == QLocale::AnyCountry)
			return QCoreApplication::translate ("QObject", "Any country");

		return QLocale
		{
			static_cast<QLocale::Language> (language),
			static_cast<QLocale::Country> (country)
		}.nativeCountryName ();
	}

	QString BuildHeaderValue (const LocaleEntries_t& entries)
	{
		QStringList parts;
		for (const auto& entry : entries)
			if (const auto& tag = GetLanguageTag (entry); !tag.isEmpty ())
				parts << tag + ";q=" + FormatQuality (entry.Quality_);
		return parts.join (", ");
	}

	void FillLanguageChoices (QComboBox *box)
	{
		for (int code = 0; code <= 338; ++code)
		{
			if (code == QLocale::C)
				continue;
			box->addItem (QLocale::languageToString (static_cast<QLocale::Language> (code)), code);
		}
		// Sorting moves whole items, so each name keeps its code.
		box->model ()->sort (0, Qt::AscendingOrder);
	}

	void FillCountryChoices (QComboBox *box, int language)
	{
		QList<int> countries;
		// One country can come back several times, once for each script, hence the check for
		// duplicates.
		for (const auto& locale : QLocale::matchingLocales (static_cast<QLocale::Language> (language),
					QLocale::AnyScript,
					QLocale::AnyCountry))
			if (!countries.contains (locale.country ()))
				countries << locale.country ();
		if (!countries.contains (QLocale::AnyCountry))
			countries << QLocale::AnyCountry;

		for (const auto country : countries)
			box->addItem (GetCountryName (language, country), country);
		box->model ()->sort (0, Qt::AscendingOrder);
	}
}
