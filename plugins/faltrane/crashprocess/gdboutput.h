#pragma once

#include <QByteArray>
#include <QStringList>

namespace Velnor::Faltrane::CrashProcess
{
	/** The lines of one chunk of gdb's standard output, cleaned up.
	 *
	 * Progress lines made of dots are dropped, and indented continuations of a wrapped
	 * frame line are joined to it. A chunk never continues the previous one: a frame
	 * that gdb wraps across two chunks stays in two lines.
	 */
	QStringList SplitGdbOutput (const QByteArray& chunk);
}
