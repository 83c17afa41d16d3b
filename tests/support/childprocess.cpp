/*
 * Runs the built program, or a copy of it with chosen modules, in a temporary directory tree and
 * lets tests watch and stop it. The environment is put together at each start, so variables and
 * the program path have to be set before Start (). Settings and logs are plain files in the same
 * tree, which a test can prepare before a run and read after it. The free functions work on a
 * started process, a file or a process ID.
 */
#include "childprocess.h"
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/socket.h>
#include <QLocalSocket>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QSettings>
#include <QTest>

namespace Velnor
{
	namespace
	{
		QString ProgramFile ()
		{
			// The environment variable wins over the path compiled in, so a test can be pointed at
			// another binary without a rebuild.
			const auto& fromTest = qEnvironmentVariable ("VELNOR_PROGRAM");
			return fromTest.isEmpty () ? QStringLiteral (VELNOR_PROGRAM) : fromTest;
		}
	}

	QString ModuleFile (const QString& target)
	{
		// "<target>=<file>,...", set by velnor_add_test.
		const auto& entries = qEnvironmentVariable ("VELNOR_TEST_MODULES").split (',', Qt::SkipEmptyParts);
		// The "=" is part of the match so that "velnor_fennory" does not pick up an entry for a
		// longer name with the same beginning.
		for (const auto& entry : entries)
			if (entry.startsWith (target + '='))
				return entry.mid (target.size () + 1);
		qWarning () << "module" << target << "is not among the test's MODULES";
		return {};
	}

	bool InstallProgramCopy (const QString& dir, const QStringList& modules)
	{
		const auto& pluginDir = dir + "/plugins/bin";
		// QFile::copy does not overwrite, so a second install into the same directory fails here.
		if (!QDir {}.mkpath (pluginDir) || !QFile::copy (ProgramFile (), dir + "/velnor-qt5"))
		{
			qWarning () << "cannot copy the program into" << dir;
			return false;
		}
		for (const auto& module : modules)
		{
			const auto& file = ModuleFile (module);
			if (file.isEmpty () || !QFile::copy (file, pluginDir + '/' + QFileInfo { file }.fileName ()))
			{
				qWarning () << "cannot copy" << module << "into" << pluginDir;
				return false;
			}
		}
		return true;
	}

	quint16 FreePort ()
	{
		// The system picks the port. The probe lets go of it on return, so another process may
		// take it before the caller does; 0 means that listening failed.
		QTcpServer probe;
		return probe.listen (QHostAddress::LocalHost) ? probe.serverPort () : 0;
	}

	Sandbox::Sandbox ()
	{
		QDir root { Root_.path () };
		for (const auto& dir : { "home", "config", "data", "cache", "runtime" })
			root.mkpath (dir);
		// The runtime directory has to be private to its owner (0700), while mkpath leaves the
		// mode to the umask.
		QFile::setPermissions (Runtime (), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	}

	void Sandbox::SetVariable (const QString& name, const QString& value)
	{
		Overrides_ [name] = value;
	}

	QString Sandbox::Root () const
	{
		return Root_.path ();
	}

	QString Sandbox::Home () const
	{
		return Root_.path () + "/home";
	}

	QString Sandbox::Runtime () const
	{
		return Root_.path () + "/runtime";
	}

	QString Sandbox::SettingsFile (const QString& component) const
	{
		// No component gives "Velnor.conf", and "Fennory" gives "Velnor_Fennory.conf", both below
		// the directory that Environment () sets as XDG_CONFIG_HOME.
		const auto& name = component.isEmpty () ? QStringLiteral ("Velnor") : "Velnor_" + component;
		return Root_.path () + "/config/Morvane/" + name + ".conf";
	}

	QString Sandbox::LogFile (const QString& name) const
	{
		return Home () + "/.velnor/" + name;
	}

	QProcessEnvironment Sandbox::Environment () const
	{
		auto env = QProcessEnvironment::systemEnvironment ();
		env.insert ("HOME", Home ());
		env.insert ("XDG_CONFIG_HOME", Root_.path () + "/config");
		env.insert ("XDG_DATA_HOME", Root_.path () + "/data");
		env.insert ("XDG_CACHE_HOME", Root_.path () + "/cache");
		env.insert ("XDG_RUNTIME_DIR", Runtime ());
		env.insert ("QT_QPA_PLATFORM", "offscreen");
		// Overrides come last so that a test can replace even HOME or the platform. A null value
		// removes the variable, while an empty one that is not null sets it to nothing.
		for (auto i = Overrides_.begin (); i != Overrides_.end (); ++i)
			if (i.value ().isNull ())
				env.remove (i.key ());
			else
				env.insert (i.key (), i.value ());
		return env;
	}

	void Sandbox::SetProgram (const QString& path)
	{
		Program_ = path;
	}

	QString Sandbox::InstallProgram (const QStringList& modules, const QString& dirName)
	{
		const auto& dir = Root () + '/' + dirName;
		// After a failed copy the earlier program stays in force for later starts.
		if (!InstallProgramCopy (dir, modules))
			return {};
		SetProgram (dir + "/velnor-qt5");
		return dir;
	}

	QString Sandbox::DefaultProgram ()
	{
		return ProgramFile ();
	}

	std::unique_ptr<QProcess> Sandbox::Start (const QStringList& args, const QString& workingDir) const
	{
		auto process = std::make_unique<QProcess> ();
		process->setProcessEnvironment (Environment ());
		process->setWorkingDirectory (workingDir.isEmpty () ? Home () : workingDir);
		process->start (Program_.isEmpty () ? ProgramFile () : Program_, args);
		// A program that fails to start still yields a process object, never null; its state is
		// then NotRunning.
		process->waitForStarted ();
		return process;
	}

	int Sandbox::Run (const QStringList& args, QByteArray *out, QByteArray *err) const
	{
		const auto process = Start (args);
		// A failed start, a crash and a run over two minutes all end in -1, with out and err left
		// as they were.
		if (!process->waitForFinished (120000) || process->exitStatus () != QProcess::NormalExit)
		{
			process->kill ();
			process->waitForFinished ();
			return -1;
		}
		if (out)
			*out = process->readAllStandardOutput ();
		if (err)
			*err = process->readAllStandardError ();
		return process->exitCode ();
	}

	void Sandbox::WriteSettings (const QVariantMap& values, const QString& component) const
	{
		// Keys already in the file and not in the map keep their values. The file is written out
		// when the object is destroyed, before a program started next can read it.
		QSettings settings { SettingsFile (component), QSettings::IniFormat };
		for (auto i = values.begin (); i != values.end (); ++i)
			settings.setValue (i.key (), i.value ());
	}

	QVariant Sandbox::ReadSetting (const QString& key, const QString& component) const
	{
		return QSettings { SettingsFile (component), QSettings::IniFormat }.value (key);
	}

	QString Sandbox::ReadLog (const QString& name) const
	{
		QFile file { LogFile (name) };
		// A log that does not exist reads the same as an empty one.
		if (!file.open (QIODevice::ReadOnly))
			return {};
		return QString::fromUtf8 (file.readAll ());
	}

	bool WaitForOutput (QProcess& process, QByteArray& seen, const QByteArray& text,
			QProcess::ProcessChannel channel, int timeout)
	{
		QElapsedTimer timer;
		timer.start ();
		// The caller's buffer keeps all output so far, so a text split over two reads is still
		// found, and one seen in an earlier call returns at once.
		while (!seen.contains (text))
		{
			if (timer.elapsed () > timeout || process.state () == QProcess::NotRunning)
			{
				// One last read picks up what the process printed just before it ended.
				process.setReadChannel (channel);
				seen += process.readAll ();
				return seen.contains (text);
			}
			process.waitForReadyRead (100);
			process.setReadChannel (channel);
			seen += process.readAll ();
		}
		return true;
	}

	bool WaitForFile (const QString& path, const QByteArray& text, int timeout)
	{
		QElapsedTimer timer;
		timer.start ();
		while (timer.elapsed () < timeout)
		{
			// Opening the file anew each round also finds one that is created or replaced during
			// the wait.
			QFile file { path };
			if (file.open (QIODevice::ReadOnly) && file.readAll ().contains (text))
				return true;
			// Unlike a plain sleep, this keeps the test's own event loop running.
			QTest::qWait (100);
		}
		return false;
	}

	int Terminate (QProcess& process)
	{
		// The process ID of an ended process is 0, and kill () with 0 would signal the test's own
		// process group.
		if (process.state () == QProcess::NotRunning)
			return process.exitStatus () == QProcess::NormalExit ? process.exitCode () : -1;

		::kill (process.processId (), SIGTERM);
		if (!process.waitForFinished (60000))
		{
			process.kill ();
			process.waitForFinished ();
			return -1;
		}
		// A program that dies of SIGTERM instead of handling it did not exit normally and gives
		// -1.
		return process.exitStatus () == QProcess::NormalExit ? process.exitCode () : -1;
	}

	pid_t ListeningPid (const Sandbox& sandbox)
	{
		const auto& dir = QDir { sandbox.Runtime () };
		// Sockets are listed only with the System filter.
		const auto& names = dir.entryList ({ "Velnor_local_socket_*" }, QDir::System);
		for (const auto& name : names)
		{
			if (name.endsWith (".lock"))
				continue;

			QLocalSocket socket;
			socket.connectToServer (dir.filePath (name));
			if (!socket.waitForConnected (2000))
				return 0;
			ucred cred {};
			socklen_t length = sizeof (cred);
			// The kernel names the process at the other end of the connection, so the program need
			// not cooperate.
			if (getsockopt (socket.socketDescriptor (), SOL_SOCKET, SO_PEERCRED, &cred, &length))
				return 0;
			return cred.pid;
		}
		return 0;
	}

	bool IsZombie (pid_t pid)
	{
		QFile file { QString { "/proc/%1/stat" }.arg (pid) };
		if (!file.open (QIODevice::ReadOnly))
			return true;
		const auto& stat = file.readAll ();
		// The command name stands in parentheses and may itself hold a ")", so the last one
		// counts: in "42 (a) b) Z 1" it is at 8 and the state letter at 10.
		const auto paren = stat.lastIndexOf (')');
		return paren > 0 && stat.mid (paren + 2, 1) == "Z";
	}

	QStringList CommandLineOf (pid_t pid)
	{
		QFile file { QString { "/proc/%1/cmdline" }.arg (pid) };
		if (!file.open (QIODevice::ReadOnly))
			return {};
		auto parts = file.readAll ().split ('\0');
		// Each argument ends in a zero byte, so the split leaves one empty part at the end. Only
		// that one is dropped; a real empty last argument stays.
		if (!parts.isEmpty () && parts.last ().isEmpty ())
			parts.removeLast ();
		QStringList result;
		for (const auto& part : parts)
			result << QString::fromUtf8 (part);
		return result;
	}

	int RunWithFileSizeLimit (qint64 limit, const QString& errFile, const std::function<int ()>& func)
	{
		const auto pid = ::fork ();
		if (pid == -1)
			return -1;
		if (!pid)
		{
			const auto fd = ::open (QFile::encodeName (errFile).constData (), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			::dup2 (fd, STDERR_FILENO);
			// The test framework's handler would keep warnings in the test's log; the default one
			// writes to stderr, which now leads to errFile.
			qInstallMessageHandler (nullptr);
			// With the signal ignored, a write past the limit fails with an error that the
			// function can handle, instead of killing the child.
			std::signal (SIGXFSZ, SIG_IGN);
			const rlimit rl { static_cast<rlim_t> (limit), static_cast<rlim_t> (limit) };
			::setrlimit (RLIMIT_FSIZE, &rl);
			const auto result = func ();
			// _exit () skips the test's exit handlers and also the flushing of streams, hence the
			// explicit flush. Only the low eight bits of the result reach the parent, so 256 would
			// arrive as 0.
			std::fflush (stderr);
			::_exit (result);
		}

		int status = 0;
		if (::waitpid (pid, &status, 0) != pid || !WIFEXITED (status))
			return -1;
		return WEXITSTATUS (status);
	}
}
