#pragma once

#include <functional>
#include <memory>
#include <sys/types.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

namespace Velnor
{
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

		/** The built velnor-qt5 that runs unless SetProgram () says otherwise. */
		static QString DefaultProgram ();

		/** Sets a variable of the programs' environment; a null value removes it. */
		void SetVariable (const QString& name, const QString& value);
		QString Root () const;

		QString Home () const;
		QString Runtime () const;
		QString SettingsFile () const;
		QString LogFile (const QString& name) const;

		QProcessEnvironment Environment () const;

		/** Starts the program; its output stays in the returned process. */
		std::unique_ptr<QProcess> Start (const QStringList& args, const QString& workingDir = {}) const;

		/** Runs the program to its end; -1 if it crashed or did not end in time. */
		int Run (const QStringList& args, QByteArray *out = nullptr, QByteArray *err = nullptr) const;

		void WriteSettings (const QVariantMap& values) const;
		QVariant ReadSetting (const QString& key) const;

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
