/*
 * Runs the same patterns over the same texts with Util::RegExp and with QRegularExpression, to
 * compare their matching speed. The benchmark argument is an index into the table of cases.
 * Patterns are compiled before the loop, so only matching is timed, and each benchmark reports its
 * hits per iteration, which shows whether both engines agree.
 */
#include <benchmark/benchmark.h>
#include <QRegularExpression>
#include <QStringList>
#include <util/sll/regexp.h>

using namespace Velnor;

namespace
{
	struct Case
	{
		// UTF-8, as one pattern is Cyrillic; both benchmarks decode it with fromUtf8.
		const char *Pattern_;
		Qt::CaseSensitivity CS_;
	};

	// Filter-like patterns: literal words, alternations, anchors, classes.
	const Case Cases [] =
	{
		{ "spam", Qt::CaseInsensitive },
		{ "(foo|bar|baz)[0-9]+", Qt::CaseSensitive },
		{ "^\\[[A-Z]+\\]", Qt::CaseSensitive },
		{ "\\b(?:https?|ftp)://[^\\s/]+\\.(?:org|net)\\b", Qt::CaseInsensitive },
		{ "приве?т", Qt::CaseInsensitive },
	};

	const QStringList& Texts ()
	{
		static const QStringList texts
		{
			"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor",
			"[INFO] build finished in 42 s, see https://ci.example.org/job/7 for details",
			"Re: bar17 and baz are both deprecated, use qux instead",
			"Nothing to see here, move along: just some plain text without any markers at all",
			QString::fromUtf8 ("Привет, мир! Ещё немного текста на русском языке для проверки."),
			"SPAM SPAM SPAM lovely spam wonderful spam",
			QString (400, 'x') + " the long line ends with ftp://files.example.net",
		};
		return texts;
	}

	void BM_UtilRegExp (benchmark::State& state)
	{
		const auto& c = Cases [state.range (0)];
		const Util::RegExp rx { QString::fromUtf8 (c.Pattern_), c.CS_ };
		const auto& texts = Texts ();
		int hits = 0;
		for (auto _ : state)
			for (const auto& text : texts)
				hits += rx.Matches (text);
		benchmark::DoNotOptimize (hits);
		state.counters ["hits"] = static_cast<double> (hits) / state.iterations ();
		state.SetItemsProcessed (state.iterations () * texts.size ());
	}

	void BM_QRegularExpression (benchmark::State& state)
	{
		const auto& c = Cases [state.range (0)];
		QRegularExpression rx { QString::fromUtf8 (c.Pattern_),
				c.CS_ == Qt::CaseInsensitive ?
					QRegularExpression::CaseInsensitiveOption :
					QRegularExpression::NoPatternOption };
		// Compiles the pattern now; otherwise that would happen lazily inside the timed loop.
		rx.optimize ();
		const auto& texts = Texts ();
		int hits = 0;
		for (auto _ : state)
			for (const auto& text : texts)
				hits += rx.match (text).hasMatch ();
		benchmark::DoNotOptimize (hits);
		// A text counts once however often it matches: "spam" occurs several times in one text and
		// in no other, which gives 1.
		state.counters ["hits"] = static_cast<double> (hits) / state.iterations ();
		state.SetItemsProcessed (state.iterations () * texts.size ());
	}
}

// The upper bound is inclusive: five cases give the arguments 0 to 4.
BENCHMARK (BM_UtilRegExp)->DenseRange (0, std::size (Cases) - 1);
BENCHMARK (BM_QRegularExpression)->DenseRange (0, std::size (Cases) - 1);

BENCHMARK_MAIN ();
