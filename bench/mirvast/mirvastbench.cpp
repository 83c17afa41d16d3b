/*
 * Times drawing and page building for a web browser: a widget painted with and without the
 * inverting effect, the inversion of a bare image against QImage's own, statistics over a long
 * history, and a speed dial page without snapshots, both written and loaded. The benchmarks that
 * are compared with each other start from the same picture, so their difference is the cost of the
 * inversion. Widgets and the web page are created inside the benchmarks, so main must have made
 * the QApplication before it runs them.
 */
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QWebFrame>
#include <QWebPage>
#include <QWidget>
#include <plugins/mirvast/hulvane/inverteffect.h>
#include <plugins/mirvast/tessit/imagecache.h>
#include <plugins/mirvast/tessit/pagewriter.h>
#include <plugins/mirvast/tessit/statistics.h>
#include <util/util/util.h>

using namespace Velnor::Mirvast;

namespace
{
	// A light picture: red and green stay at 255 while blue falls from 255 in the top left corner
	// to 0 in the bottom right.
	QImage MakeSource ()
	{
		QImage image { 1920, 1080, QImage::Format_ARGB32_Premultiplied };
		QPainter painter { &image };
		QLinearGradient gradient { 0, 0, 1920, 1080 };
		gradient.setColorAt (0, Qt::white);
		gradient.setColorAt (1, Qt::yellow);
		painter.fillRect (image.rect (), gradient);
		return image;
	}

	// A page view's stand-in: paints the source; the effect draws over it.
	class Page : public QWidget
	{
		// Made once per widget, so that painting costs the drawing of the image and not the
		// gradient.
		const QImage Source_ = MakeSource ();
	protected:
		void paintEvent (QPaintEvent*) override
		{
			// The temporary painter ends with this statement, before paintEvent returns.
			QPainter { this }.drawImage (0, 0, Source_);
		}
	};

	void NightModeDraw (benchmark::State& state)
	{
		Page page;
		page.resize (1920, 1080);
		// The widget takes ownership of the effect.
		page.setGraphicsEffect (new HULVANE::InvertEffect { &page });
		QImage target { 1920, 1080, QImage::Format_ARGB32_Premultiplied };
		for (auto _ : state)
		{
			// Paints synchronously, though the widget is never shown.
			page.render (&target);
			benchmark::DoNotOptimize (target.bits ());
		}
	}
	BENCHMARK (NightModeDraw)->Unit (benchmark::kMillisecond);

	void PlainDraw (benchmark::State& state)
	{
		Page page;
		page.resize (1920, 1080);
		QImage target { 1920, 1080, QImage::Format_ARGB32_Premultiplied };
		for (auto _ : state)
		{
			page.render (&target);
			benchmark::DoNotOptimize (target.bits ());
		}
	}
	BENCHMARK (PlainDraw)->Unit (benchmark::kMillisecond);

	void InvertAndMeasure (benchmark::State& state)
	{
		const auto& source = MakeSource ();
		for (auto _ : state)
		{
			// The copy shares its pixels with the source until it is written to. The source thus
			// stays unchanged for every iteration, and the copying of 1920 * 1080 * 4 = 8,294,400
			// bytes on the first write is timed, as it is for invertPixels below.
			auto image = source;
			benchmark::DoNotOptimize (HULVANE::InvertEffect::InvertAndMeasure (image));
		}
	}
	BENCHMARK (InvertAndMeasure)->Unit (benchmark::kMillisecond);

	void QImageInvertPixels (benchmark::State& state)
	{
		const auto& source = MakeSource ();
		for (auto _ : state)
		{
			auto image = source;
			image.invertPixels ();
			benchmark::DoNotOptimize (image.bits ());
		}
	}
	BENCHMARK (QImageInvertPixels)->Unit (benchmark::kMillisecond);

	void Statistics100k (benchmark::State& state)
	{
		// A fixed moment, so that the result does not depend on the day of the run.
		const QDateTime now { { 2026, 6, 15 }, { 12, 0 } };
		History_t history;
		history.reserve (100000);
		// Entry 7001 is site1, path 1, q=2, visited 201 days before. The address repeats every
		// 21,000 entries, so each one occurs four or five times.
		for (int i = 0; i < 100000; ++i)
		{
			const auto& url = QString { "https://site%1.test/path/%2?q=%3" }.arg (i % 500).arg (i % 7000).arg (i % 3);
			history.append ({ "Title " + QString::number (i), now.addDays (-(i % 400)), url });
		}
		for (auto _ : state)
			benchmark::DoNotOptimize (Tessit::ComputeStatistics (history, now));
	}
	BENCHMARK (Statistics100k)->Unit (benchmark::kMillisecond);

	QImage MakePlaceholder ()
	{
		QImage image { Tessit::ImageCache::GetThumbSize (), QImage::Format_ARGB32 };
		// A new QImage has undefined pixels, and the length of the encoded image depends on them.
		image.fill (Qt::transparent);
		return image;
	}

	// One empty cell's thumbnail as the page carries it.
	void PlaceholderDataUrl (benchmark::State& state)
	{
		const auto& image = MakePlaceholder ();
		int length = 0;
		for (auto _ : state)
		{
			const auto& url = Velnor::Util::GetAsBase64Src (image);
			length = url.size ();
			benchmark::DoNotOptimize (url.constData ());
		}
		state.counters ["url_chars"] = length;
	}
	BENCHMARK (PlaceholderDataUrl)->Unit (benchmark::kMicrosecond);

	// The page of two full tables while no snapshot is stored yet.
	QString WriteEmptyPage ()
	{
		// The eight entries fill both tables, which makes sixteen cells.
		Tessit::Entries_t entries;
		for (int i = 0; i < 8; ++i)
			entries.append ({ QUrl { QString { "https://site%1.test/" }.arg (i) }, "Site " + QString::number (i) });
		return Tessit::PageWriter::Write ({ { "Top pages", entries }, { "Top sites", entries } },
				{}, Tessit::ImageCache::GetThumbSize ());
	}

	void EmptySpeedDialPage (benchmark::State& state)
	{
		int length = 0;
		for (auto _ : state)
		{
			const auto& page = WriteEmptyPage ();
			length = page.size ();
			benchmark::DoNotOptimize (page.constData ());
		}
		state.counters ["page_chars"] = length;
	}
	BENCHMARK (EmptySpeedDialPage)->Unit (benchmark::kMillisecond);

	// The same page set into a web page as the speed dial sets it, until it has loaded.
	void EmptySpeedDialPageLoad (benchmark::State& state)
	{
		// Written once outside the loop, so that only loading is timed.
		const auto& page = WriteEmptyPage ().toUtf8 ();
		QWebPage web;
		QEventLoop loop;
		bool loaded = false;
		// With the loop as context the connection ends when the loop is destroyed, which happens
		// before the page is, so the lambda cannot touch dead locals.
		QObject::connect (&web, &QWebPage::loadFinished, &loop,
				[&] { loaded = true; loop.quit (); });
		for (auto _ : state)
		{
			// Must come before setContent: resetting it afterwards could wipe out a load that is
			// already done and leave the loop waiting forever.
			loaded = false;
			web.mainFrame ()->setContent (page, "application/xhtml+xml", {});
			// It may have loaded before setContent returns.
			if (!loaded)
				loop.exec ();
		}
	}
	BENCHMARK (EmptySpeedDialPageLoad)->Unit (benchmark::kMillisecond);
}

int main (int argc, char **argv)
{
	qputenv ("QT_QPA_PLATFORM", "offscreen");
	QApplication app { argc, argv };
	benchmark::Initialize (&argc, argv);
	benchmark::RunSpecifiedBenchmarks ();
	return 0;
}
