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

	enum class Mode
	{
		Parallel,
		Sequential,
		Bare
	};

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
			close (fds [0]);
			const qint64 ns = LoadOnce (mode);
			(void) !write (fds [1], &ns, sizeof (ns));
			_exit (0);
		}

		close (fds [1]);
		qint64 ns = -1;
		if (read (fds [0], &ns, sizeof (ns)) != sizeof (ns))
			ns = -1;
		close (fds [0]);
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

namespace
{
	constexpr auto BareWindowArg = "--bare-window";
	// The program logs it right after showing its first window.
	constexpr auto ShownMarker = "the main window is";

	char *Self = nullptr;

	// A bare QApplication with a QMainWindow, reporting like the program once it is shown.
	int RunBareWindow (int argc, char **argv)
	{
		QApplication app { argc, argv };
		QMainWindow window;
		QTimer::singleShot (0, &window, [&window]
				{
					window.show ();
					fprintf (stderr, "%s shown\n", ShownMarker);
				});
		return app.exec ();
	}

	/** Executes the program with a HOME of its own and times exec to the marker on its stderr.
	 */
	double MeasureExec (const QString& program, const QStringList& args, const QString& home)
	{
		int fds [2];
		if (pipe (fds))
			return -1;

		QList<QByteArray> rawArgs { program.toLocal8Bit () };
		for (const auto& arg : args)
			rawArgs << arg.toLocal8Bit ();
		std::vector<char*> argv;
		for (auto& arg : rawArgs)
			argv.push_back (arg.data ());
		argv.push_back (nullptr);
		const auto homeEnv = home.toLocal8Bit ();

		QElapsedTimer timer;
		timer.start ();
		const auto pid = fork ();
		if (!pid)
		{
			close (fds [0]);
			dup2 (fds [1], STDOUT_FILENO);
			dup2 (fds [1], STDERR_FILENO);
			setenv ("HOME", homeEnv.constData (), 1);
			setenv ("XDG_CONFIG_HOME", (homeEnv + "/.config").constData (), 1);
			setenv ("XDG_DATA_HOME", (homeEnv + "/.local/share").constData (), 1);
			setenv ("ASAN_OPTIONS", "detect_leaks=0", 1);
			execv (argv [0], argv.data ());
			_exit (127);
		}
		close (fds [1]);

		double seconds = -1;
		QByteArray buffer;
		char chunk [4096];
		ssize_t got;
		pollfd pfd { fds [0], POLLIN, 0 };
		while (poll (&pfd, 1, 60000) > 0 && (got = read (fds [0], chunk, sizeof (chunk))) > 0)
		{
			buffer.append (chunk, got);
			if (buffer.contains (ShownMarker))
			{
				seconds = timer.nsecsElapsed () / 1e9;
				break;
			}
			// Keep the tail only: the marker may straddle two reads.
			buffer = buffer.right (64);
		}
		kill (pid, SIGTERM);
		while (read (fds [0], chunk, sizeof (chunk)) > 0)
			;
		close (fds [0]);
		waitpid (pid, nullptr, 0);
		return seconds;
	}

	void BM_FirstWindow (benchmark::State& state, bool bare)
	{
		QTemporaryDir dir;
		const auto app = dir.filePath ("app");
		QString program = Self;
		QStringList args { BareWindowArg };
		if (!bare)
		{
			QDir {}.mkpath (app + "/plugins/bin");
			program = app + "/velnor-qt5";
			QFile::copy (VELNOR_BENCH_PROGRAM, program);
			QFile::setPermissions (program, QFile::permissions (VELNOR_BENCH_PROGRAM));
			for (const auto& path : Paths ())
				QFile::copy (path, app + "/plugins/bin/" + QFileInfo { path }.fileName ());
			args = QStringList { "--nolog" };
		}

		for (auto _ : state)
		{
			QTemporaryDir home;
			const auto seconds = MeasureExec (program, args, home.path ());
			if (seconds < 0)
			{
				state.SkipWithError ("no window shown");
				return;
			}
			state.SetIterationTime (seconds);
		}
		state.counters ["plugins"] = bare ? 0 : Paths ().size ();
	}
}

// Under Xvfb: exec of the program (30 plug-ins) to its first main window shown, and the same for a bare window.
BENCHMARK_CAPTURE (BM_FirstWindow, program_30_plugins, false)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (BM_FirstWindow, bare_qmainwindow, true)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (10);

BENCHMARK_CAPTURE (BM_Startup, parallel_checks, Mode::Parallel)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (BM_Startup, multiprocess_sequential, Mode::Sequential)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK_CAPTURE (BM_Startup, bare_dlopen_instance, Mode::Bare)->UseManualTime ()->Unit (benchmark::kMillisecond)->Iterations (30);

int main (int argc, char **argv)
{
	if (argc > 1 && !std::strcmp (argv [1], BareWindowArg))
		return RunBareWindow (argc, argv);

	Self = argv [0];
	benchmark::Initialize (&argc, argv);
	if (benchmark::ReportUnrecognizedArguments (argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks ();
	benchmark::Shutdown ();
	return 0;
}
