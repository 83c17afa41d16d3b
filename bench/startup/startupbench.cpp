// Each measurement runs in a fresh child process, so that every library is loaded cold.
#include <benchmark/benchmark.h>
#include <csignal>
#include <poll.h>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <QPluginLoader>
#include <interfaces/iinfo.h>
#include <pluginmanager/iplugincore.h>
#include <pluginmanager/pluginmanager.h>

namespace
{
	// Sorted by name, so every mode gets the plug-ins in the same order.
	QStringList Paths ()
	{
		QStringList result;
		const QDir dir { VELNOR_BENCH_PLUGIN_DIR };
		for (const auto& name : dir.entryList ({ "*velnor_*.so" }, QDir::Files, QDir::Name))
			result << dir.absoluteFilePath (name);
		return result;
	}

	// The loading pass needs nothing of the core.
	struct NoCore : Velnor::IPluginCore
	{
		QObject* GetCoreObject () const override
		{
			return nullptr;
		}

		Velnor::ICoreProxy_ptr MakeProxy () override
		{
			return {};
		}

		Velnor::ShortcutManager* GetShortcutManager () const override
		{
			return nullptr;
		}

		void OpenSettings (QObject*) override
		{
		}

		void SetupConnections (QObject*) override
		{
		}

		void AddToNewTabMenu (QObject*) override
		{
		}
	};

	// Parallel and Sequential go through the plug-in manager and differ in one constructor
	// argument; Bare only loads each library and makes its instance, as the floor to compare with.
	enum class Mode
	{
		Parallel,
		Sequential,
		Bare
	};

	// Returns nanoseconds, or -1 if any plug-in failed. It makes its own application object, and
	// the libraries stay loaded, so a second call in the same process would not be cold.
	qint64 LoadOnce (Mode mode)
	{
		int argc = 1;
		char name [] = "bench_startup";
		char *argv [] = { name, nullptr };
		QCoreApplication app { argc, argv };

		const auto& paths = Paths ();
		QElapsedTimer timer;
		timer.start ();
		if (mode == Mode::Bare)
		{
			int found = 0;
			for (const auto& path : paths)
			{
				QPluginLoader loader { path };
				// Makes the symbols of each library visible to those loaded after it.
				loader.setLoadHints (QLibrary::ExportExternalSymbolsHint);
				if (loader.load () && qobject_cast<Velnor::IInfo*> (loader.instance ()))
					++found;
			}
			if (found != paths.size ())
				return -1;
		}
		else
		{
			NoCore core;
			Velnor::PluginManager pm { core, paths, nullptr, mode == Mode::Sequential };
			pm.LoadPlugins ();
			if (!pm.GetPluginLoadErrors ().isEmpty ())
				return -1;
		}
		// The manager has already gone out of scope here, so its destruction is part of the time.
		return timer.nsecsElapsed ();
	}

	/** Runs one cold load in a child process and returns its time in seconds.
	 */
	double MeasureInChild (Mode mode)
	{
		int fds [2];
		if (pipe (fds))
			return -1;

		const auto pid = fork ();
		if (!pid)
		{
			// Each side closes the end it does not use. If the parent kept the writing end open,
			// its read would never finish after a crash of the child.
			close (fds [0]);
			const qint64 ns = LoadOnce (mode);
			(void) !write (fds [1], &ns, sizeof (ns));
			// Skips the exit handlers and the output buffers inherited from the parent, which
			// would otherwise run or be written twice.
			_exit (0);
		}

		close (fds [1]);
		qint64 ns = -1;
		// A child that dies early sends nothing, and the short read becomes -1. Divided by 1e9 it
		// is still negative, which the caller takes as failure.
		if (read (fds [0], &ns, sizeof (ns)) != sizeof (ns))
			ns = -1;
		close (fds [0]);
		// Reaps the child, so that no zombies pile up over the iterations.
		waitpid (pid, nullptr, 0);
		return ns / 1e9;
	}

	void BM_Startup (benchmark::State& state, Mode mode)
	{
		for (auto _ : state)
		{
			const auto seconds = MeasureInChild (mode);
			if (seconds < 0)
			{
				state.SkipWithError ("loading failed");
				return;
			}
			state.SetIterationTime (seconds);
		}
		state.counters ["plugins"] = Paths ().size ();
	}
}

// Thirty iterations mean thirty child processes for each mode; the time they report replaces the
// library's own clock.
BENCHMARK_CAPTURE (BM_Startup, parallel_checks, Mode::Parallel)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (BM_Startup, multiprocess_sequential, Mode::Sequential)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (BM_Startup, bare_dlopen_instance, Mode::Bare)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (30);

int main (int argc, char **argv)
{
	benchmark::Initialize (&argc, argv);
	if (benchmark::ReportUnrecognizedArguments (argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks ();
	benchmark::Shutdown ();
	return 0;
}
