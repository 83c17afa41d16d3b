// IsCorrect over 100,000 words (en_US entries and misspellings of them) beside
// "hunspell -l" over the same list: words per second of each and their ratio.
#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <plugins/wendmark/checker.h>
#include <plugins/wendmark/knowndictsmanager.h>
#include <plugins/wendmark/xmlsettingsmanager.h>
#include <plugins/wendmark/tests/referencewords.h>

using namespace Velnor::Wendmark;

// Checker and program get the same list, and each prints its own count of misspelt words, so a gap
// between the two counts shows that they judged words differently.
int main (int argc, char **argv)
{
	QTemporaryDir home;
	// Set before any settings object is made, so that what is kept under XDG_CONFIG_HOME lands in
	// the temporary directory.
	qputenv ("XDG_CONFIG_HOME", home.path ().toUtf8 ());
	QCoreApplication app { argc, argv };
	QCoreApplication::setOrganizationName ("VelnorBench");
	QCoreApplication::setApplicationName ("wendmark");

	const QString dicts = "/usr/share/hunspell/";
	const auto& words = Test::MakeWordList (dicts + "en_US.dic", 100000, 1);
	if (words.size () < 100000)
	{
		std::fprintf (stderr, "only %d words\n", static_cast<int> (words.size ()));
		return 1;
	}

	XmlSettingsManager settings;
	settings.setProperty ("EnabledLanguages", QStringList { "en_US" });
	KnownDictsManager mgr { settings, home.path () + "/", { dicts } };
	Checker checker { &mgr };

	QElapsedTimer timer;
	// The manager and the checker are built before the clock starts, unlike the program's own
	// start below.
	timer.start ();
	int wrong = 0;
	for (const auto& word : words)
		wrong += !checker.IsCorrect (word);
	const auto ownNs = timer.nsecsElapsed ();

	// The added line break ends the last word's line as well.
	const auto& input = words.join ('\n').toUtf8 () + '\n';
	QProcess proc;
	timer.restart ();
	proc.start ("hunspell", { "-d", dicts + "en_US", "-i", "UTF-8", "-l" });
	proc.waitForStarted ();
	proc.write (input);
	// The program reads its input to the end; with the channel left open, the wait without a time
	// limit would not return.
	proc.closeWriteChannel ();
	proc.waitForFinished (-1);
	const auto programNs = timer.nsecsElapsed ();
	const auto programWrong = proc.readAllStandardOutput ().count ('\n');

	// 100,000 words in 50,000,000 ns give 2,000,000 words per second.
	const auto ownRate = words.size () * 1e9 / ownNs;
	const auto programRate = words.size () * 1e9 / programNs;
	std::printf ("words %d, misspelt: IsCorrect %d, hunspell -l %d\n",
			static_cast<int> (words.size ()), wrong, static_cast<int> (programWrong));
	std::printf ("IsCorrect    %.0f words/s\n", ownRate);
	std::printf ("hunspell -l  %.0f words/s (process start and dictionary load included)\n", programRate);
	std::printf ("ratio        %.2f\n", ownRate / programRate);
	return 0;
}
