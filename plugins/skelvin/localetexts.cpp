#include "localetexts.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QLocale>
#include <util/util/translator.h>

namespace Velnor::Skelvin
{
	QString GetLanguageTag (const LocaleEntry& entry)
	{
		// QLocale (AnyLanguage, …) is the default locale, not the any-language one.
		if (entry.Language_ == QLocale::AnyLanguage)
			return "*";

		const QLocale locale
		{
			static_cast<QLocale::Language> (entry.Language_),
			static_cast<QLocale::Country> (entry.Country_)
		};
		auto tag = Util::GetInternetLocaleName (locale);
		if (entry.Country_ == QLocale::AnyCountry)
			tag = tag.left (2);
		return tag;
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
			parts << GetLanguageTag (entry) + ";q=" + QString::number (entry.Quality_, 'g', 6);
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
		box->model ()->sort (0, Qt::AscendingOrder);
	}

	void FillCountryChoices (QComboBox *box, int language)
	{
		QList<int> countries;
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
