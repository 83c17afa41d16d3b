#pragma once

#include <functional>
#include <memory>
#include <sys/types.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

namespace Velnor
{
	/** The file of a plug-in module a test names in velnor_add_test (MODULES), by its target
	 * name ("velnor_fennory", "velnor_fixture_tabs"); empty, after a warning, for another name.
	 */
	QString ModuleFile (const QString& target);

	/** Copies the built program into the directory and the named modules (by target name)
	 * into its plug-in directory, where the program finds them; false after a warning.
	 */
	bool InstallProgramCopy (const QString& dir, const QStringList& modules);

	/** A TCP port on 127.0.0.1 that was free a moment ago. */
	quint16 FreePort ();

	/** A home, XDG and runtime directory of their own for runs of the program. */
	class Sandbox
	{
		QTemporaryDir Root_;
		QMap<QString, QString> Overrides_;
		QString Program_;
	public:
		Sandbox ();

		/** Runs another program than velnor-qt5 in this sandbox. */
		void SetProgram (const QString& path);

		/** Runs a copy of the program with the named modules (InstallProgramCopy) from the
		 * sandbox's directory of that name; gives the copy's directory, empty on failure.
		 */
		QString InstallProgram (const QStringList& modules, const QString& dirName = "app");

		/** The built velnor-qt5 that runs unless SetProgram () says otherwise. */
		static QString DefaultProgram ();

		/** Sets a variable of the programs' environment; a null value removes it. */
		void SetVariable (const QString& name, const QString& value);
		QString Root () const;

		QString Home () const;
		QString Runtime () const;
		/** The settings file of the program, or of one of its components ("Fennory"). */
		QString SettingsFile (const QString& component = {}) const;
		QString LogFile (const QString& name) const;

		QProcessEnvironment Environment () const;

		/** Starts the program; its output stays in the returned process. */
		std::unique_ptr<QProcess> Start (const QStringList& args, const QString& workingDir = {}) const;

		/** Runs the program to its end; -1 if it crashed or did not end in time. */
		int Run (const QStringList& args, QByteArray *out = nullptr, QByteArray *err = nullptr) const;

		void WriteSettings (const QVariantMap& values, const QString& component = {}) const;
		QVariant ReadSetting (const QString& key, const QString& component = {}) const;

		QString ReadLog (const QString& name) const;
	};

	/** Waits until the process's standard output (or error) has shown the text. */
	bool WaitForOutput (QProcess& process, QByteArray& seen, const QByteArray& text,
			QProcess::ProcessChannel channel = QProcess::StandardOutput, int timeout = 60000);

	/** Waits until the file holds the text. */
	bool WaitForFile (const QString& path, const QByteArray& text, int timeout = 60000);

	/** Sends SIGTERM and waits for a normal exit; returns the exit code or -1. */
	int Terminate (QProcess& process);

	/** The process that listens on the sandbox's single-instance socket, or 0. */
	pid_t ListeningPid (const Sandbox& sandbox);

	/** Whether the process has ended and not been reaped yet (or is gone). */
	bool IsZombie (pid_t pid);

	/** The command line of a running process, its program first. */
	QStringList CommandLineOf (pid_t pid);

	/** Runs the function in a forked child whose files cannot grow past limit bytes (a
	 * full disk for the files it writes; SIGXFSZ ignored), its warnings going to errFile.
	 * Returns the function's result as the child's exit code, or -1 if the child crashed.
	 */
	int RunWithFileSizeLimit (qint64 limit, const QString& errFile, const std::function<int ()>& func);
}
