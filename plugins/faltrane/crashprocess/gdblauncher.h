#pragma once

#include <QObject>
#include <QProcess>

namespace Velnor::Faltrane::CrashProcess
{
	/** Attaches gdb to a crashed process and passes its backtrace on line by line.
	 *
	 * gdb gets all its commands at once: it prints the current thread and the
	 * backtrace of every thread, kills the process and quits.
	 */
	class GDBLauncher : public QObject
	{
		Q_OBJECT

		QProcess * const Proc_;
	public:
		GDBLauncher (quint64 pid, const QString& path, QObject *parent = nullptr);

		/** Ends gdb if it still runs: terminate, 500 ms, then kill. Emits nothing. */
		~GDBLauncher () override;
	private slots:
		void feedInitialCommands ();
		void handleError ();
		void consumeStdout ();
	signals:
		void gotOutput (const QString& line);
		void finished (int exitCode, QProcess::ExitStatus status);
		void error (QProcess::ExitStatus status, int exitCode,
				QProcess::ProcessError error, const QString& errorString);
	};
}
