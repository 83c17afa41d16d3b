/*
 * Shows the crash report while gdb's output comes in and then lets the user copy, save or renew
 * it. reload() creates a launcher for the crashed process, whose signals append lines to the
 * report; until it finishes, the buttons that need a whole report are off. Closing leads to
 * done(), which can start the program again; accept() writes the crash log before that.
 */
#include "crashdialog.h"
#include <stdexcept>
#include <sys/stat.h>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <util/sll/delayedexecutor.h>
#include <util/sys/paths.h>
#include <util/sys/sysinfo.h>
#include "crashreport.h"
#include "gdblauncher.h"
#include "highlighter.h"
#include "ui_crashdialog.h"

namespace Velnor::Faltrane::CrashProcess
{
	CrashDialog::CrashDialog (const CrashCmdLine& cmdLine, QWidget *parent)
	: QDialog { parent, Qt::Window }
	, Ui_ { std::make_unique<Ui::CrashDialog> () }
	, CmdLine_ { cmdLine }
	{
		// setupUi() also connects slots by name: on_Copy__released() belongs to the signal
		// released() of Copy_. Renaming one side alone loses the connection without a build error.
		Ui_->setupUi (this);
		Ui_->InfoLabel_->setText (tr ("Unfortunately Velnor has crashed. This is the info we could collect:"));

		auto font = Ui_->TraceDisplay_->font ();
		font.setFamily ("Terminus");
		font.setStyleHint (QFont::TypeWriter);
		Ui_->TraceDisplay_->setFont (font);

		// Has to exist before reload() below, which begins by clearing it.
		Report_ = std::make_unique<CrashReport> (Ui_->TraceDisplay_->document ());
		new Highlighter { Ui_->TraceDisplay_->document () };

		connect (Ui_->Reload_,
				&QPushButton::released,
				this,
				&CrashDialog::reload);
		Ui_->Reload_->setEnabled (false);

		reload ();

		setAttribute (Qt::WA_DeleteOnClose);
		show ();
	}

	CrashDialog::~CrashDialog () = default;

	// A failure is shown and the dialog closes all the same. The log is written first because
	// QDialog::accept() calls done().
	void CrashDialog::accept ()
	{
		try
		{
			const auto& dir = Util::CreateIfNotExists ("sprindle/crashreports");
			WriteReport (dir.filePath (MakeCrashLogName (QDateTime::currentDateTime ())));
		}
		catch (const std::exception& e)
		{
			ShowFileError (QString::fromLocal8Bit (e.what ()));
		}

		QDialog::accept ();
	}

	void CrashDialog::done (int result)
	{
		if (Ui_->RestartBox_->isChecked ())
		{
			// Undoes JoinCommand(): -p "a b" gives the two arguments -p and a b, and "--restart"
			// follows as the third.
			auto args = QProcess::splitCommand (CmdLine_.Cmdline_);
			args << "--restart";
			QProcess::startDetached (CmdLine_.AppPath_, args);
		}

		QDialog::done (result);
	}

	void CrashDialog::reload ()
	{
		Report_->Clear ();

		// The new launcher is made before the old one is released, so their addresses differ;
		// handleFinished() compares them.
		GdbLauncher_ = std::make_shared<GDBLauncher> (CmdLine_.PID_, CmdLine_.AppPath_);
		connect (GdbLauncher_.get (),
				&GDBLauncher::gotOutput,
				this,
				&CrashDialog::appendTrace);
		connect (GdbLauncher_.get (),
				&GDBLauncher::finished,
				this,
				&CrashDialog::handleFinished);
		connect (GdbLauncher_.get (),
				&GDBLauncher::error,
				this,
				&CrashDialog::handleError);

		// Appended before control returns to the event loop, so output delivered from there lands
		// below the backtrace header.
		for (const auto& paragraph : MakeReportHead (CmdLine_, Util::SysInfo::GetOSInfo ()))
			Report_->Append (paragraph);

		SetInteractive (false);
	}

	void CrashDialog::appendTrace (const QString& line)
	{
		Report_->Append (line);
	}

	void CrashDialog::handleError (QProcess::ExitStatus, int exitCode,
			QProcess::ProcessError error, const QString& errorString)
	{
		Report_->Append ("\n\nGDB crashed :(");
		Report_->Append (tr ("Exit code: %1; error code: %2; error string: %3.")
				.arg (QString::number (exitCode), QString::number (error), errorString));
	}

	void CrashDialog::handleFinished (int exitCode, QProcess::ExitStatus)
	{
		// The launcher is still emitting: it goes in a later turn of the event loop.
		new Util::DelayedExecutor
		{
			[self = QPointer<CrashDialog> { this }, launcher = GdbLauncher_.get ()]
			{
				// Reload may be pressed before this runs; GdbLauncher_ then holds a newer
				// launcher, which must stay. The captured address is compared and not
				// dereferenced.
				if (self && self->GdbLauncher_.get () == launcher)
					self->GdbLauncher_.reset ();
			},
			0
		};

		Report_->Append ("\n\nGDB exited with code " + QString::number (exitCode));
		SetInteractive (true);
		// Trimming looks for the handler's marker in the whole backtrace, so it waits for the end
		// of the output.
		Report_->TrimHandlerFrames ();
	}

	void CrashDialog::on_Copy__released ()
	{
		QApplication::clipboard ()->setText (Report_->Text ());
	}

	void CrashDialog::on_Save__released ()
	{
		const auto& path = QFileDialog::getSaveFileName (this,
				"Save crash info",
				QDir::homePath () + "/" + MakeCrashLogName (QDateTime::currentDateTime ()));
		// The path is empty when the user cancels.
		if (path.isEmpty ())
			return;

		WriteReport (path);
	}

	void CrashDialog::WriteReport (const QString& path)
	{
		// QSaveFile writes to a temporary file that commit() renames, so an existing report stays
		// whole if writing fails. An error in write() makes commit() fail, which is where it is
		// noticed.
		QSaveFile file { path };
		if (!file.open (QIODevice::WriteOnly))
		{
			ShowFileError (file.errorString ());
			return;
		}

		// A report holds the user's data: private, also where the file is new.
		::fchmod (file.handle (), 0600);
		file.write (Report_->Text ().toUtf8 ());
		if (!file.commit ())
			ShowFileError (file.errorString ());
	}

	void CrashDialog::ShowFileError (const QString& error)
	{
		QMessageBox::critical (this,
				"Velnor",
				tr ("Cannot open file: %1").arg (error),
				QMessageBox::Ok);
	}

	void CrashDialog::SetInteractive (bool interactive)
	{
		// Reload is off too, so a press cannot replace a launcher that is still at work.
		Ui_->Reload_->setEnabled (interactive);
		Ui_->Copy_->setEnabled (interactive);
		Ui_->Save_->setEnabled (interactive);
		Ui_->DialogButtons_->button (QDialogButtonBox::Ok)->setEnabled (interactive);
	}
}
