// Loading a settings store of many keys into a settings manager, against reading the same
// store with QSettings alone.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <xsd/basesettingsmanager.h>

namespace
{
	// Set by main before the benchmarks run; both the writer and the readers open this path.
	QString G_Store;

	class FileSettingsManager final : public Velnor::Util::BaseSettingsManager
	{
	public:
		FileSettingsManager ()
		: BaseSettingsManager { false, nullptr }
		{
			// Called here and not in the base constructor, where virtual calls would not yet reach
			// the MakeSettings below.
			Init ();
		}

		~FileSettingsManager () override
		{
			// Done while this class's overrides can still be called. The manager dies inside the
			// iteration, so this is timed too.
			FlushPendingWrites ();
		}
	protected:
		QSettings* MakeSettings () const override
		{
			return new QSettings { G_Store, QSettings::IniFormat };
		}

		void FinishSettings (QSettings*) const override
		{
		}
	};

	void WriteStore (int keys)
	{
		// Keys of an earlier, larger run would otherwise remain in the file. The new ones are on
		// disk when the settings object is destroyed on return, before any timing.
		QFile::remove (G_Store);
		QSettings settings { G_Store, QSettings::IniFormat };
		for (int i = 0; i < keys; ++i)
			settings.setValue (QString { "Key%1" }.arg (i), i);
	}

	void BM_QSettingsRead (benchmark::State& state)
	{
		WriteStore (state.range (0));
		for (auto _ : state)
		{
			QSettings settings { G_Store, QSettings::IniFormat };
			int sum = 0;
			for (const auto& key : settings.allKeys ())
				sum += settings.value (key).toInt ();
			benchmark::DoNotOptimize (sum);
		}
	}

	void BM_ManagerLoad (benchmark::State& state)
	{
		WriteStore (state.range (0));
		for (auto _ : state)
		{
			FileSettingsManager manager;
			// Key1 is always there: keys count from 0 and the smallest store has 5000.
			benchmark::DoNotOptimize (manager.property ("Key1"));
		}
	}
}

BENCHMARK (BM_QSettingsRead)->Arg (5000)->Arg (20000)->Arg (50000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ManagerLoad)->Arg (5000)->Arg (20000)->Arg (50000)->Unit (benchmark::kMillisecond);

int main (int argc, char **argv)
{
	QCoreApplication app { argc, argv };
	QTemporaryDir dir;
	G_Store = dir.filePath ("store.ini");
	benchmark::Initialize (&argc, argv);
	benchmark::RunSpecifiedBenchmarks ();
	return 0;
}
