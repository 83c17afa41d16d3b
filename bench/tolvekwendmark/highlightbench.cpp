// Highlighting a block of 5,000 words (en_US entries and misspellings of them) and
// highlighting it again after one key stroke: the chat highlighter over the spell
// checker's Hunspell checker beside Sonnet's highlighter with its Hunspell backend, both
// on Debian's en_US dictionary. Milliseconds (median of the runs) and the ratios.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <Sonnet/Highlighter>
#include <Sonnet/Settings>
#include <plugins/tolvek/wendmark/highlighter.h>
#include <plugins/wendmark/checker.h>
#include <plugins/wendmark/knowndictsmanager.h>
#include <plugins/wendmark/xmlsettingsmanager.h>
#include <plugins/wendmark/tests/referencewords.h>

namespace
{
	constexpr int Runs = 7;

	struct Times
	{
		double Full_;
		double Stroke_;
		int Marked_;
	};

	int CountMarked (QTextEdit& edit)
	{
		int result = 0;
		for (const auto& range : edit.document ()->firstBlock ().layout ()->formats ())
			result += range.format.underlineStyle () == QTextCharFormat::SpellCheckUnderline;
		return result;
	}

	double Median (std::vector<double> values)
	{
		std::sort (values.begin (), values.end ());
		return values [values.size () / 2];
	}

	double Ms (QElapsedTimer& timer)
	{
		return timer.nsecsElapsed () / 1e6;
	}

	// A fresh, empty editor with the highlighter that attach makes; the text is set (the
	// block highlighted as a whole) and one key stroke typed at its end. Both are
	// highlighted synchronously; what the highlighters leave to the event loop is run
	// between the two and not timed.
	Times Measure (const QString& text, const std::function<QSyntaxHighlighter* (QTextEdit*)>& attach)
	{
		std::vector<double> full;
		std::vector<double> stroke;
		int marked = 0;
		for (int i = 0; i < Runs; ++i)
		{
			QTextEdit edit;
			attach (&edit);
			QCoreApplication::processEvents ();

			QElapsedTimer timer;
			timer.start ();
			edit.setPlainText (text);
			full.push_back (Ms (timer));
			QCoreApplication::processEvents ();

			auto cursor = edit.textCursor ();
			cursor.movePosition (QTextCursor::End);
			timer.restart ();
			cursor.insertText ("s");
			stroke.push_back (Ms (timer));
			QCoreApplication::processEvents ();
			marked = CountMarked (edit);
		}
		return { Median (full), Median (stroke), marked };
	}
}

int main (int argc, char **argv)
{
	QTemporaryDir home;
	qputenv ("XDG_CONFIG_HOME", home.path ().toUtf8 ());
	qputenv ("HOME", home.path ().toUtf8 ());
	if (qEnvironmentVariableIsEmpty ("QT_QPA_PLATFORM"))
		qputenv ("QT_QPA_PLATFORM", "offscreen");
	QApplication app { argc, argv };
	QCoreApplication::setOrganizationName ("VelnorBench");
	QCoreApplication::setApplicationName ("tolvekwendmark");

	const QString dicts = "/usr/share/hunspell/";
	auto words = Velnor::Wendmark::Test::MakeWordList (dicts + "en_US.dic", 5000, 7);
	words = words.mid (0, 5000);
	const auto& text = words.join (' ');

	Velnor::Wendmark::XmlSettingsManager settings;
	settings.setProperty ("EnabledLanguages", QStringList { "en_US" });
	Velnor::Wendmark::KnownDictsManager mgr { settings, home.path () + "/", { dicts } };
	const auto checker = std::make_shared<Velnor::Wendmark::Checker> (&mgr);

	{
		Sonnet::Settings sonnet;
		sonnet.setDefaultClient ("Hunspell");
		sonnet.setDefaultLanguage ("en_US");
		sonnet.setAutodetectLanguage (false);
		sonnet.setSkipUppercase (false);
		sonnet.setSkipRunTogether (false);
		sonnet.save ();
	}
	const auto sonnetAttach = [] (QTextEdit *edit) -> QSyntaxHighlighter*
	{
		const auto highlighter = new Sonnet::Highlighter { edit };
		highlighter->setAutoDetectLanguageDisabled (true);
		highlighter->setCurrentLanguage ("en_US");
		highlighter->setAutomatic (false);
		highlighter->setActive (true);
		return highlighter;
	};
	const auto ownAttach = [&checker] (QTextEdit *edit) -> QSyntaxHighlighter*
	{
		return new Velnor::Tolvek::Wendmark::Highlighter { checker, edit->document () };
	};

	// The dictionaries are loaded before anything is timed.
	Measure ("warm up", sonnetAttach);
	Measure ("warm up", ownAttach);

	const auto own = Measure (text, ownAttach);
	const auto sonnet = Measure (text, sonnetAttach);

	int misspelt = 0;
	for (const auto& word : words)
		misspelt += !checker->IsCorrect (word);
	std::printf ("block of %d words (%d characters, %d misspelt), median of %d runs\n",
			static_cast<int> (words.size ()), static_cast<int> (text.size ()), misspelt, Runs);
	std::printf ("                 whole block   after one key stroke\n");
	std::printf ("chat highlighter %9.2f ms %14.3f ms\n", own.Full_, own.Stroke_);
	std::printf ("Sonnet           %9.2f ms %14.3f ms\n", sonnet.Full_, sonnet.Stroke_);
	std::printf ("underlined: chat highlighter %d, Sonnet %d\n", own.Marked_, sonnet.Marked_);
	std::printf ("ratio (Sonnet / chat highlighter): whole block %.2f, after one key stroke %.2f\n",
			sonnet.Full_ / own.Full_, sonnet.Stroke_ / own.Stroke_);
	return 0;
}
