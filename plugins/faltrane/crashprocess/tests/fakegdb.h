#pragma once

#include <QStringList>
#include <QTemporaryDir>

namespace Velnor::Faltrane::CrashProcess
{
	/** A program named "gdb" in a directory of its own, to put first on PATH.
	 *
	 * By default it records its arguments, prints the output it was given, reads its
	 * commands up to "q" and exits with the exit code it was given.
	 */
	class FakeGdb
	{
		QTemporaryDir Dir_;
	public:
		/** A gdb that ignores SIGTERM and never ends by itself. */
		static const QByteArray Stubborn;

		explicit FakeGdb (const QByteArray& script = {});

		QString Dir () const;

		/** PATH with this gdb's directory first. */
		QString SearchPath () const;

		/** Puts this gdb first on the PATH of this process. */
		void Install () const;

		void SetOutput (const QByteArray& output);
		void SetExitCode (int code);

		/** The arguments of its last start. */
		QString ArgsFile () const;
		QStringList Args () const;
	};
}
