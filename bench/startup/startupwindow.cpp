// What a user sees of a start: exec of the program to its main window mapped on the X
// display, timed by an X client that waits for the MapNotify of the first top-level window
// that is not a splash screen. Run it under Xvfb without a window manager, in a D-Bus
// session as on a desktop (without one, the first item view of a program makes libdbus
// launch a session bus, which the bare window never asks for):
//   xvfb-run -a -s '-screen 0 1280x800x24' dbus-run-session -- bench_startup_window [rounds]
// Four programs take turns in every round: a bare QApplication + QMainWindow (this program
// itself, default Qt, the same build flags), the program with its real plug-ins, the program
// with its real plug-ins and 30 fixture plug-ins, and the program with the fixtures only.
// Each gets a first start (a new HOME) and a second start (the same HOME again, after the
// first quit); all share one private runtime directory. It prints the medians and their
// ratios to the bare program's, for the wall time and for the CPU time the process used
// until its window was mapped (which a loaded machine blurs much less).
// VELNOR_BENCH_PROGRAM and VELNOR_BENCH_REAL_PLUGINS (a directory) override the built ones.
// VELNOR_BENCH_BASELINE names a copy of another build (its bin/ and lib/ directories): its
// program with its real plug-ins then takes its turn in every round as well, so that two
// builds are compared in one run.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
// Xlib defines Bool, Status and others that Qt's headers use: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
	constexpr auto BareWindowArg = "--bare-window";

	int RunBareWindow (int argc, char **argv)
	{
		QApplication app { argc, argv };
		QMainWindow window;
		window.resize (800, 600);
		window.show ();
		return app.exec ();
	}

	double Now ()
	{
		timespec ts {};
		clock_gettime (CLOCK_MONOTONIC, &ts);
		return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
	}

	class Display_
	{
		Display *Dpy_;
		Window Root_;
		Atom Type_;
		Atom Splash_;
	public:
		Display_ ()
		: Dpy_ { XOpenDisplay (nullptr) }
		{
			if (!Dpy_)
			{
				std::fprintf (stderr, "no X display: run under xvfb-run\n");
				std::exit (2);
			}
			Root_ = DefaultRootWindow (Dpy_);
			Type_ = XInternAtom (Dpy_, "_NET_WM_WINDOW_TYPE", False);
			Splash_ = XInternAtom (Dpy_, "_NET_WM_WINDOW_TYPE_SPLASH", False);
			XSelectInput (Dpy_, Root_, SubstructureNotifyMask);
			XSync (Dpy_, False);
		}

		~Display_ ()
		{
			XCloseDisplay (Dpy_);
		}

		void Drain ()
		{
			XSync (Dpy_, False);
			while (XPending (Dpy_))
			{
				XEvent ev;
				XNextEvent (Dpy_, &ev);
			}
		}

		bool IsSplash (Window w)
		{
			Atom type;
			int format;
			unsigned long count, after;
			unsigned char *data = nullptr;
			bool splash = false;
			if (XGetWindowProperty (Dpy_, w, Type_, 0, 16, False, XA_ATOM,
					&type, &format, &count, &after, &data) == Success && data)
			{
				const auto atoms = reinterpret_cast<Atom*> (data);
				for (unsigned long i = 0; i < count; ++i)
					splash = splash || atoms [i] == Splash_;
				XFree (data);
			}
			return splash;
		}

		// The time of the first MapNotify of a top-level window that is not a splash screen.
		double WaitMainWindow (double deadline)
		{
			while (Now () < deadline)
			{
				if (!XPending (Dpy_))
				{
					pollfd pfd { ConnectionNumber (Dpy_), POLLIN, 0 };
					poll (&pfd, 1, 50);
					continue;
				}
				XEvent ev;
				XNextEvent (Dpy_, &ev);
				if (ev.type != MapNotify || ev.xmap.override_redirect)
					continue;
				const auto at = Now ();
				if (!IsSplash (ev.xmap.window))
					return at;
			}
			return -1;
		}
	};

	struct Program
	{
		std::string Name_;
		std::string Path_;
		std::vector<std::string> Args_;
		// LD_LIBRARY_PATH for the child, if not empty.
		std::string LibraryPath_;
	};

	std::string RuntimeDir;

	// The CPU time all threads of the process have used so far, in ms: on a loaded machine
	// it moves much less than the wall time.
	double CpuMs (pid_t pid)
	{
		const QDir tasks { QString { "/proc/%1/task" }.arg (pid) };
		double ns = 0;
		for (const auto& task : tasks.entryList (QDir::Dirs | QDir::NoDotAndDotDot))
		{
			QFile stat { tasks.filePath (task + "/schedstat") };
			if (stat.open (QIODevice::ReadOnly))
				ns += stat.readAll ().split (' ').value (0).toDouble ();
		}
		return ns / 1e6;
	}

	struct Sample
	{
		double Wall_;
		double Cpu_;
	};

	Sample MeasureOnce (Display_& display, const Program& program, const QString& home)
	{
		display.Drain ();

		std::vector<char*> argv;
		std::vector<std::string> args { program.Path_ };
		args.insert (args.end (), program.Args_.begin (), program.Args_.end ());
		for (auto& arg : args)
			argv.push_back (arg.data ());
		argv.push_back (nullptr);
		const auto homeBytes = home.toStdString ();

		const auto start = Now ();
		const auto pid = fork ();
		if (!pid)
		{
			setenv ("HOME", homeBytes.c_str (), 1);
			setenv ("XDG_CONFIG_HOME", (homeBytes + "/.config").c_str (), 1);
			setenv ("XDG_DATA_HOME", (homeBytes + "/.local/share").c_str (), 1);
			setenv ("XDG_CACHE_HOME", (homeBytes + "/.cache").c_str (), 1);
			setenv ("XDG_RUNTIME_DIR", RuntimeDir.c_str (), 1);
			if (!program.LibraryPath_.empty ())
				setenv ("LD_LIBRARY_PATH", program.LibraryPath_.c_str (), 1);
			const int null = open ("/dev/null", O_WRONLY);
			dup2 (null, STDOUT_FILENO);
			dup2 (null, STDERR_FILENO);
			execv (argv [0], argv.data ());
			_exit (127);
		}

		const auto mapped = display.WaitMainWindow (start + 60000);
		const auto cpu = CpuMs (pid);
		// A clean quit, so that the second start finds what the first one wrote.
		kill (pid, SIGTERM);
		int status = 0;
		const auto quitDeadline = Now () + 30000;
		while (waitpid (pid, &status, WNOHANG) == 0)
		{
			if (Now () > quitDeadline)
			{
				kill (pid, SIGKILL);
				waitpid (pid, &status, 0);
				break;
			}
			usleep (2000);
		}
		return { mapped < 0 ? -1 : mapped - start, cpu };
	}

	// The value below which the share q of the samples lies (linear between neighbours).
	double Quantile (std::vector<double> v, double q)
	{
		if (v.empty ())
			return -1;
		std::sort (v.begin (), v.end ());
		const auto pos = q * (v.size () - 1);
		const auto below = static_cast<size_t> (pos);
		const auto above = std::min (below + 1, v.size () - 1);
		return v [below] + (pos - below) * (v [above] - v [below]);
	}

	double Median (const std::vector<double>& v)
	{
		return Quantile (v, 0.5);
	}

	// "q1-q3" of the samples, the spread printed beside each median.
	std::string Spread (const std::vector<double>& v)
	{
		char buf [64];
		std::snprintf (buf, sizeof (buf), "%.0f-%.0f", Quantile (v, 0.25), Quantile (v, 0.75));
		return buf;
	}

	QString MakeAppDir (const QString& base, const QString& name, const QString& program,
			const QStringList& pluginDirs)
	{
		const auto& dir = base + "/" + name;
		QDir {}.mkpath (dir + "/plugins/bin");
		const auto& copy = dir + "/velnor-qt5";
		QFile::copy (program, copy);
		QFile::setPermissions (copy, QFile::permissions (program));
		for (const auto& pluginDir : pluginDirs)
		{
			const QDir source { pluginDir };
			for (const auto& file : source.entryList ({ "*velnor_*.so" }, QDir::Files))
				QFile::copy (source.filePath (file), dir + "/plugins/bin/" + file);
		}
		return copy;
	}
}

int main (int argc, char **argv)
{
	if (argc > 1 && !std::strcmp (argv [1], BareWindowArg))
		return RunBareWindow (argc, argv);

	const int rounds = argc > 1 ? std::max (1, std::atoi (argv [1])) : 11;
	const QString programPath = qEnvironmentVariableIsSet ("VELNOR_BENCH_PROGRAM") ?
			qEnvironmentVariable ("VELNOR_BENCH_PROGRAM") :
			QString { VELNOR_BENCH_PROGRAM };
	const QString realPlugins = qEnvironmentVariableIsSet ("VELNOR_BENCH_REAL_PLUGINS") ?
			qEnvironmentVariable ("VELNOR_BENCH_REAL_PLUGINS") :
			QFileInfo { programPath }.absolutePath () + "/plugins/bin";
	const QString fixtures = VELNOR_BENCH_PLUGIN_DIR;

	QTemporaryDir base;
	RuntimeDir = (base.path () + "/runtime").toStdString ();
	mkdir (RuntimeDir.c_str (), 0700);

	char self [4096] = {};
	if (readlink ("/proc/self/exe", self, sizeof (self) - 1) < 0)
		return 1;

	std::vector<Program> programs
	{
		{ "bare QMainWindow", self, { BareWindowArg }, {} },
		{ "real plug-ins", MakeAppDir (base.path (), "real", programPath, { realPlugins }).toStdString (), { "--nolog" }, {} },
		{ "real + 30 fixtures", MakeAppDir (base.path (), "realfix", programPath, { realPlugins, fixtures }).toStdString (), { "--nolog" }, {} },
		{ "30 fixtures only", MakeAppDir (base.path (), "fix", programPath, { fixtures }).toStdString (), { "--nolog" }, {} },
	};
	if (qEnvironmentVariableIsSet ("VELNOR_BENCH_BASELINE"))
	{
		const auto& baseline = qEnvironmentVariable ("VELNOR_BENCH_BASELINE");
		const auto& program = MakeAppDir (base.path (), "baseline", baseline + "/bin/velnor-qt5",
				{ baseline + "/bin/plugins/bin" });
		programs.push_back ({ "baseline real plug-ins", program.toStdString (), { "--nolog" },
				(baseline + "/lib").toStdString () });
	}

	Display_ display;
	std::map<std::string, std::vector<double>> first, second, firstCpu, secondCpu;
	int failures = 0;
	// Each round starts with the next program, so that no program always follows the same one
	// (a start right after another program's quit can be slower).
	for (int round = 0; round < rounds; ++round)
		for (size_t i = 0; i < programs.size (); ++i)
		{
			const auto& program = programs [(i + round) % programs.size ()];
			QTemporaryDir home { base.path () + "/home-XXXXXX" };
			const auto a = MeasureOnce (display, program, home.path ());
			const auto b = MeasureOnce (display, program, home.path ());
			if (a.Wall_ < 0 || b.Wall_ < 0)
				++failures;
			if (a.Wall_ >= 0)
			{
				first [program.Name_].push_back (a.Wall_);
				firstCpu [program.Name_].push_back (a.Cpu_);
			}
			if (b.Wall_ >= 0)
			{
				second [program.Name_].push_back (b.Wall_);
				secondCpu [program.Name_].push_back (b.Cpu_);
			}
		}

	const auto print = [&] (const char *title,
			std::map<std::string, std::vector<double>>& firsts,
			std::map<std::string, std::vector<double>>& seconds)
	{
		const auto bareFirst = Median (firsts [programs [0].Name_]);
		const auto bareSecond = Median (seconds [programs [0].Name_]);
		std::printf ("%s, medians of %d rounds (ms) with the quartiles; ratio to the bare program\n", title, rounds);
		std::printf ("%-22s %10s %11s %7s %10s %11s %7s\n", "program", "first", "q1-q3", "ratio", "second", "q1-q3", "ratio");
		for (const auto& program : programs)
		{
			const auto& fs = firsts [program.Name_];
			const auto& ss = seconds [program.Name_];
			const auto f = Median (fs);
			const auto s = Median (ss);
			std::printf ("%-22s %10.1f %11s %7.2f %10.1f %11s %7.2f\n", program.Name_.c_str (),
					f, Spread (fs).c_str (), f / bareFirst, s, Spread (ss).c_str (), s / bareSecond);
		}
	};
	print ("exec -> main window mapped", first, second);
	print ("CPU time of all threads until then", firstCpu, secondCpu);
	if (failures)
		std::printf ("%d rounds without a main window\n", failures);
	return failures ? 1 : 0;
}
