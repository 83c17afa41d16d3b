#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QNetworkDiskCache>
#include <QTemporaryDir>
#include <util/network/networkdiskcachegc.h>

namespace
{
	const int EntriesCount = 10000;
	// Large enough that the limit lies above the base cache's default maximum, whose
	// lowering would run expire() before the measurement.
	const int EntrySize = 10 * 1024;
	// Half of the entries go.
	const qint64 Limit = qint64 { EntriesCount } * EntrySize / 2;

	// The same layout for both: files named like the base cache's entries, spread
	// over sub-directories.
	void Fill (const QString& root)
	{
		const QByteArray data (EntrySize, 'x');
		for (int i = 0; i < EntriesCount; ++i)
		{
			const auto& dir = QString { "%1/data8/%2" }.arg (root).arg (i % 16, 0, 16);
			if (i < 16)
				QDir {}.mkpath (dir);
			QFile file { QString { "%1/%2.d" }.arg (dir).arg (i) };
			file.open (QIODevice::WriteOnly);
			file.write (data);
		}
	}

	struct ExposedCache : QNetworkDiskCache
	{
		using QNetworkDiskCache::expire;
	};

	void BM_CollectorTrim (benchmark::State& state)
	{
		for (auto _ : state)
		{
			state.PauseTiming ();
			QTemporaryDir dir;
			Fill (dir.path ());
			state.ResumeTiming ();

			benchmark::DoNotOptimize (Velnor::Util::NetworkDiskCacheGC::Collect (dir.path (), Limit));
		}
	}
	BENCHMARK (BM_CollectorTrim)->Unit (benchmark::kMillisecond)->Iterations (5);

	void BM_QNetworkDiskCacheExpire (benchmark::State& state)
	{
		for (auto _ : state)
		{
			state.PauseTiming ();
			QTemporaryDir dir;
			Fill (dir.path ());
			ExposedCache cache;
			cache.setCacheDirectory (dir.path ());
			// expire() trims to 90 % of the maximum.
			cache.setMaximumCacheSize (Limit * 10 / 9);
			if (cache.maximumCacheSize () <= 50 * 1024 * 1024)
				state.SkipWithError ("the maximum was lowered: expire() already ran");
			state.ResumeTiming ();

			benchmark::DoNotOptimize (cache.expire ());
		}
	}
	BENCHMARK (BM_QNetworkDiskCacheExpire)->Unit (benchmark::kMillisecond)->Iterations (5);
}

BENCHMARK_MAIN ();
