/*
 * Starts gdb as a child process as soon as the launcher is built and turns what happens to it into
 * signals. Once gdb runs, its commands are written to its standard input; from then on its output
 * is cut into lines and emitted as it arrives, and its end is passed on through finished. The
 * destructor cuts these connections before it ends gdb.
 */
#include "gdblauncher.h"
#include <util/util/signature.h>
#include <QCoreApplication>
#include <QDir>
#include <QtDebug>
#include "gdboutput.h"

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		QStringList MakeArguments (quint64 pid, const QString& path)
		{
			QStringList args { "-nw", "-n", "-q", "-p", QString::number (pid) };

			// Without its data directory gdb loses its Python support, so a directory
			// shipped beside the program is used only when it is there.
			const auto& dataDir = QString { "%1/%2" }
					.arg (QCoreApplication::applicationDirPath (), "share/gdb");
			if (QDir { dataDir }.exists ())
				args << "--data-directory" << dataDir;

			// The program comes after "--", so a path that begins with "-" is not an option.
			args << "--" << path;
			return args;
		}
	}

	GDBLauncher::GDBLauncher (quint64 pid, const QString& path, QObject *parent)
	: QObject { parent }
	, Proc_ { new QProcess { this } }
	{
		connect (Proc_,
				&QProcess::started,
				this,
				&GDBLauncher::feedInitialCommands);
		connect (Proc_,
				&QProcess::errorOccurred,
				this,
				&GDBLauncher::handleError);
		connect (Proc_,
				&QProcess::readyReadStandardOutput,
				this,
				&GDBLauncher::consumeStdout);
		connect (Proc_,
				qOverload<int, QProcess::ExitStatus> (&QProcess::finished),
				this,
				&GDBLauncher::finished);

		Proc_->start ("gdb", MakeArguments (pid, path), QIODevice::ReadWrite);
	}

	GDBLauncher::~GDBLauncher ()
	{
		// The waits below can still make QProcess emit its signals. Without the connections, none
		// of them reaches receivers through a launcher that is being destroyed.
		disconnect (Proc_, nullptr, this, nullptr);
		if (Proc_->state () == QProcess::NotRunning)
			return;

		Proc_->terminate ();
		if (!Proc_->waitForFinished (500))
		{
			Proc_->kill ();
			Proc_->waitForFinished ();
		}
	}

	void GDBLauncher::feedInitialCommands ()
	{
		Proc_->write ("thread\n");
		Proc_->write ("thread apply all bt\n");
		// The kill must come before the quit: a gdb that quits while attached detaches and leaves
		// the process alive.
		Proc_->write ("kill\n");
		Proc_->write ("q\n");
	}

	void GDBLauncher::handleError ()
	{
		qDebug () << VELNOR_FUNC_INFO
				<< "status:" << Proc_->exitStatus ()
				<< "code:" << Proc_->exitCode ()
				<< "error:" << Proc_->error ()
				<< "str:" << Proc_->errorString ();
		emit error (Proc_->exitStatus (), Proc_->exitCode (), Proc_->error (), Proc_->errorString ());
	}

	void GDBLauncher::consumeStdout ()
	{
		for (const auto& line : SplitGdbOutput (Proc_->readAllStandardOutput ()))
			emit gotOutput (line);
	}
}
