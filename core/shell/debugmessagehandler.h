#pragma once

#include <memory>
#include <ostream>
#include <QFlags>
#include <QtGlobal>

class QByteArray;
class QString;
class QMessageLogContext;

namespace Velnor::DebugHandler
{
	enum DebugWriteFlag
	{
		DWFNone = 0x0,
		/** The user asked for backtraces; nothing more is written because of it. */
		BacktraceFlag = 0x1,
		/** Write to the console instead of the log files. */
		ConsoleFlag = 0x2
	};

	Q_DECLARE_FLAGS (DebugWriteFlags, DebugWriteFlag)

	/** The text with line breaks and other control characters written as escapes
	 * ("\n", "\x1b"...), so that text from outside cannot start a line of its own.
	 */
	QString EscapeForLog (const QString& text);

	/** Whether the standard output is a terminal, computed once. */
	bool IsTerminalOutput ();

	/** The stream for a message of the type, after the console prefix where the console
	 * is the destination; a file stream is owned by the pointer.
	 */
	std::shared_ptr<std::ostream> GetOstream (QtMsgType type, DebugWriteFlags flags);

	/** Writes one numbered line for the message, serialised with every other writer.
	 * Repeated warnings of one kind are rate-limited (WarningLimiter); the count of the
	 * ones left out is written before the next one of the kind that is written.
	 */
	void WriteLogLine (QtMsgType type, const QByteArray& message, DebugWriteFlags flags);

	/** Writes the counts of the warnings left out so far where the warnings went (at quit). */
	void FlushLeftOutWarnings ();

	/** Renames dir/name to dir/name.0 (replacing an older one) once it reaches 20 MiB. */
	void Rotate (const QString& dir, const QString& name);

	void FileHandler (QtMsgType, const QMessageLogContext&, const QString&);
	void FileBacktraceHandler (QtMsgType, const QMessageLogContext&, const QString&);
	void ConsoleHandler (QtMsgType, const QMessageLogContext&, const QString&);
	void ConsoleBacktraceHandler (QtMsgType, const QMessageLogContext&, const QString&);
}

Q_DECLARE_OPERATORS_FOR_FLAGS (Velnor::DebugHandler::DebugWriteFlags)
