/*
 * Puts a shell script named gdb into a temporary directory and exchanges files with it there: the
 * setters write its output and exit code, and the script leaves its arguments. What it should
 * print must be set before it starts.
 */
#include "fakegdb.h"
#include <QFile>

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		// The arguments are written to another name and then moved, so a reader never finds half a
		// file. Reading up to "q" keeps the script alive until the launcher has sent its commands.
		// Without the files it prints nothing and exits with 0.
		const QByteArray Recorder = R"sh(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$@" > "$dir/args.part" && mv "$dir/args.part" "$dir/args"
cat "$dir/output" 2>/dev/null
while read -r line; do [ "$line" = q ] && break; done
exit "$(cat "$dir/exit" 2>/dev/null || echo 0)"
)sh";

		void WriteFile (const QString& path, const QByteArray& data)
		{
			QFile file { path };
			if (file.open (QIODevice::WriteOnly))
				file.write (data);
		}
	}

	const QByteArray FakeGdb::Stubborn = R"(#!/bin/sh
trap '' TERM
while :; do sleep 1; done
)";

	FakeGdb::FakeGdb (const QByteArray& script)
	{
		const auto& path = Dir_.filePath ("gdb");
		WriteFile (path, script.isEmpty () ? Recorder : script);
		QFile::setPermissions (path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	}

	QString FakeGdb::Dir () const
	{
		return Dir_.path ();
	}

	QString FakeGdb::SearchPath () const
	{
		return Dir_.path () + ":" + qEnvironmentVariable ("PATH");
	}

	void FakeGdb::Install () const
	{
		qputenv ("PATH", SearchPath ().toLocal8Bit ());
	}

	void FakeGdb::SetOutput (const QByteArray& output)
	{
		WriteFile (Dir_.filePath ("output"), output);
	}

	void FakeGdb::SetExitCode (int code)
	{
		WriteFile (Dir_.filePath ("exit"), QByteArray::number (code));
	}

	QString FakeGdb::ArgsFile () const
	{
		return Dir_.filePath ("args");
	}

	QStringList FakeGdb::Args () const
	{
		QFile file { ArgsFile () };
		if (!file.open (QIODevice::ReadOnly))
			return {};
		auto args = QString::fromUtf8 (file.readAll ()).split ('\n');
		// The script ends each argument with a line break, so the split leaves an empty last
		// element.
		if (!args.isEmpty () && args.last ().isEmpty ())
			args.removeLast ();
		return args;
	}
}
