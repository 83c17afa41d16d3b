#pragma once

#include <QString>
#include "utilconfig.h"

class QLocale;
class QTranslator;

namespace Velnor::Util
{
	/** The user-interface locale, normally five characters such as "en_US".
	 *
	 * Read from the key "Language" of the application's settings store;
	 * "system" (the default) follows the environment.
	 */
	UTIL_API QString GetLocaleName ();

	/** The first two characters of GetLocaleName (). */
	UTIL_API QString GetLanguage ();

	/** The locale's name with "-" for "_", or "*" for any language. */
	UTIL_API QString GetInternetLocaleName (const QLocale& locale);

	/** Loads "<prefix>_[<baseName>_]<locale>" from ":/" or the "translations"
	 * directory beside the application.
	 *
	 * @return a new translator without parent owned by the caller, or null.
	 */
	UTIL_API QTranslator* LoadTranslator (const QString& baseName,
			const QString& localeName,
			const QString& prefix,
			const QString& appName);

	/** Loads the translation for the current locale and installs it into
	 * the application for the rest of the process.
	 *
	 * @return the installed translator, or null if none was found.
	 */
	UTIL_API QTranslator* InstallTranslator (const QString& baseName,
			const QString& prefix = "velnor",
			const QString& appName = "velnor");
}
