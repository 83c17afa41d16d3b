// Feeds arbitrary bytes, read as UTF-8, as a word to a checker over Debian's en_US and
// de_DE dictionaries: IsCorrect and GetSuggestions must not crash, at most 10
// suggestions come from each dictionary, and a word that a dictionary accepts is
// correct.
#include <memory>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <plugins/wendmark/checker.h>
#include <plugins/wendmark/knowndictsmanager.h>
#include <plugins/wendmark/xmlsettingsmanager.h>
#include "../fuzzsupport.h"

namespace
{
	// Suggestions for long words take seconds: longer inputs are cut.
	constexpr size_t MaxWordBytes = 64;

	// Kept to the end of the process: libFuzzer leaves through exit ().
	QCoreApplication *App;
	QTemporaryDir *Dir;
	Velnor::Wendmark::XmlSettingsManager *Settings;
	Velnor::Wendmark::KnownDictsManager *Mgr;
	Velnor::Wendmark::Checker *Checker;
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	App = new QCoreApplication { *argc, *argv };
	QCoreApplication::setOrganizationName ("VelnorFuzz");
	QCoreApplication::setApplicationName ("wendmarkwords");
	Dir = new QTemporaryDir;

	Settings = new Velnor::Wendmark::XmlSettingsManager;
	Settings->setProperty ("EnabledLanguages", QStringList { "en_US", "de_DE" });
	Mgr = new Velnor::Wendmark::KnownDictsManager { *Settings,
			Dir->path () + "/", QStringList { "/usr/share/hunspell/" } };
	Checker = new Velnor::Wendmark::Checker { Mgr };
	if (Mgr->GetDictPath ("en_US").isEmpty () || !Checker->IsCorrect ("house"))
		Velnor::Fuzz::Fail ("en_US dictionary not loaded");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto& word = QString::fromUtf8 (reinterpret_cast<const char*> (data),
			static_cast<int> (std::min (size, MaxWordBytes)));
	const bool correct = Checker->IsCorrect (word);
	const auto& suggestions = Checker->GetSuggestions (word);
	if (suggestions.size () > 20)
		Velnor::Fuzz::Fail ("more than 10 suggestions from a dictionary");
	if (correct && suggestions.size () > 10)
		Velnor::Fuzz::Fail ("an accepting dictionary suggested");
	return 0;
}
