#pragma once

#include <memory>
#include <QDialog>
#include <QProcess>
#include "crashcmdline.h"

namespace Ui
{
	class CrashDialog;
}

namespace Velnor::Faltrane::CrashProcess
{
	class CrashReport;
	class GDBLauncher;

	/** The crash-report window: system and exception information and gdb's backtrace.
	 *
	 * It shows itself and deletes itself when closed. Ok saves the report as a crash
	 * log; every way of closing restarts the program when "Restart" is checked.
	 */
	class CrashDialog : public QDialog
	{
		Q_OBJECT

		const std::unique_ptr<Ui::CrashDialog> Ui_;
		const CrashCmdLine CmdLine_;
		std::unique_ptr<CrashReport> Report_;
		std::shared_ptr<GDBLauncher> GdbLauncher_;
	public:
		explicit CrashDialog (const CrashCmdLine& cmdLine, QWidget *parent = nullptr);
		~CrashDialog () override;

		void accept () override;
		void done (int result) override;
	public slots:
		void reload ();
	private slots:
		void appendTrace (const QString& line);
		void handleError (QProcess::ExitStatus status, int exitCode,
				QProcess::ProcessError error, const QString& errorString);
		void handleFinished (int exitCode, QProcess::ExitStatus status);

		void on_Copy__released ();
		void on_Save__released ();
	private:
		void WriteReport (const QString& path);
		void ShowFileError (const QString& error);
		void SetInteractive (bool interactive);
	};
}
