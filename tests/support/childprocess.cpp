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
#include <QSettings>
#include <QTest>

namespace Velnor
{
	Sandbox::Sandbox ()
	{
		QDir root { Root_.path () };
		for (const auto& dir : { "home", "config", "data", "cache", "runtime" })
			root.mkpath (dir);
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

	QString Sandbox::SettingsFile () const
	{
		return Root_.path () + "/config/Morvane/Velnor.conf";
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

	QString Sandbox::DefaultProgram ()
	{
		return QStringLiteral (VELNOR_PROGRAM);
	}

	std::unique_ptr<QProcess> Sandbox::Start (const QStringList& args, const QString& workingDir) const
	{
		auto process = std::make_unique<QProcess> ();
		process->setProcessEnvironment (Environment ());
		process->setWorkingDirectory (workingDir.isEmpty () ? Home () : workingDir);
		process->start (Program_.isEmpty () ? DefaultProgram () : Program_, args);
		process->waitForStarted ();
		return process;
	}

	int Sandbox::Run (const QStringList& args, QByteArray *out, QByteArray *err) const
	{
		const auto process = Start (args);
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

	void Sandbox::WriteSettings (const QVariantMap& values) const
	{
		QSettings settings { SettingsFile (), QSettings::IniFormat };
		for (auto i = values.begin (); i != values.end (); ++i)
			settings.setValue (i.key (), i.value ());
	}

	QVariant Sandbox::ReadSetting (const QString& key) const
	{
		return QSettings { SettingsFile (), QSettings::IniFormat }.value (key);
	}

	QString Sandbox::ReadLog (const QString& name) const
	{
		QFile file { LogFile (name) };
		if (!file.open (QIODevice::ReadOnly))
			return {};
		return QString::fromUtf8 (file.readAll ());
	}

	bool WaitForOutput (QProcess& process, QByteArray& seen, const QByteArray& text,
			QProcess::ProcessChannel channel, int timeout)
	{
		QElapsedTimer timer;
		timer.start ();
		while (!seen.contains (text))
		{
			if (timer.elapsed () > timeout || process.state () == QProcess::NotRunning)
			{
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
			QFile file { path };
			if (file.open (QIODevice::ReadOnly) && file.readAll ().contains (text))
				return true;
			QTest::qWait (100);
		}
		return false;
	}

	int Terminate (QProcess& process)
	{
		if (process.state () == QProcess::NotRunning)
			return process.exitStatus () == QProcess::NormalExit ? process.exitCode () : -1;

		::kill (process.processId (), SIGTERM);
		if (!process.waitForFinished (60000))
		{
			process.kill ();
			process.waitForFinished ();
			return -1;
		}
		return process.exitStatus () == QProcess::NormalExit ? process.exitCode () : -1;
	}

	pid_t ListeningPid (const Sandbox& sandbox)
	{
		const auto& dir = QDir { sandbox.Runtime () };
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
		const auto paren = stat.lastIndexOf (')');
		return paren > 0 && stat.mid (paren + 2, 1) == "Z";
	}

	QStringList CommandLineOf (pid_t pid)
	{
		QFile file { QString { "/proc/%1/cmdline" }.arg (pid) };
		if (!file.open (QIODevice::ReadOnly))
			return {};
		auto parts = file.readAll ().split ('\0');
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
			qInstallMessageHandler (nullptr);
			std::signal (SIGXFSZ, SIG_IGN);
			const rlimit rl { static_cast<rlim_t> (limit), static_cast<rlim_t> (limit) };
			::setrlimit (RLIMIT_FSIZE, &rl);
			const auto result = func ();
			std::fflush (stderr);
			::_exit (result);
		}

		int status = 0;
		if (::waitpid (pid, &status, 0) != pid || !WIFEXITED (status))
			return -1;
		return WEXITSTATUS (status);
	}
}
