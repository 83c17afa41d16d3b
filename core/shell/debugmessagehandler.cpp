/*
 * Turns Qt log messages into numbered, timestamped lines and appends them to a file per severity
 * in the user's .velnor directory, or prints them to the console. The handlers escape the text and
 * choose the flags; WriteLogLine then takes the lock, asks the limiter about warnings and has the
 * line written. Counter, limiter and last warning flags live in one shared state guarded by that
 * lock. Warnings the limiter still holds back come out through FlushLeftOutWarnings, while Rotate
 * works on the files separately.
 */
#include "shell/debugmessagehandler.h"
#include <util/util/signature.h>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QtDebug>
#include "shell/warninglimiter.h"

namespace Velnor::DebugHandler
{
	namespace
	{
		struct LevelInfo
		{
			const char *FileName_;
			const char *Prefix_;
			// Null for a level without a colour; GetOstream then emits no colour sequence.
			const char *Colour_;
		};

		LevelInfo GetLevelInfo (QtMsgType type)
		{
			switch (type)
			{
			case QtDebugMsg:
				return { "debug.log", "[DBG] ", "\033[32m" };
			case QtWarningMsg:
				return { "warning.log", "[WRN] ", "\033[33m" };
			case QtCriticalMsg:
				return { "critical.log", "[CRT] ", "\033[31m" };
			case QtFatalMsg:
				return { "fatal.log", "[FTL] (yay, really `faster than light`!) ", "\033[35m" };
			case QtInfoMsg:
				return { "info.log", "[INF] ", "\033[32m" };
			}
			return { "unknown.log", "", nullptr };
		}

		// The console streams belong to the standard library, so the shared pointer handed out for
		// them must not delete them.
		struct NoDelete
		{
			void operator() (std::ostream*) const
			{
			}
		};
	}

	// Keeps a message on one line and stops control characters from reaching a terminal. Besides
	// the ASCII controls this covers DEL, 0x80 to 0x9F, and the Unicode line and paragraph
	// separators.
	QString EscapeForLog (const QString& text)
	{
		QString result;
		result.reserve (text.size ());
		for (const auto ch : text)
		{
			const auto code = ch.unicode ();
			const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0) ||
					code == 0x2028 || code == 0x2029;
			if (!control)
			{
				result += ch;
				continue;
			}

			switch (code)
			{
			case '\n':
				result += "\\n";
				break;
			case '\r':
				result += "\\r";
				break;
			case '\t':
				result += "\\t";
				break;
			default:
				result += QString { code < 0x100 ? "\\x%1" : "\\u%1" }
						.arg (code, code < 0x100 ? 2 : 4, 16, QChar { '0' });
				break;
			}
		}
		return result;
	}

	bool IsTerminalOutput ()
	{
		static const bool isTerminal = isatty (STDOUT_FILENO);
		return isTerminal;
	}

	// For the console this already prints the level prefix, so call it once per line and write the
	// rest right after. A file gets no prefix, its name tells the level. Files are opened anew on
	// each call, so once Rotate has renamed a log the next message starts a fresh one.
	std::shared_ptr<std::ostream> GetOstream (QtMsgType type, DebugWriteFlags flags)
	{
		const auto& info = GetLevelInfo (type);

		if (flags & ConsoleFlag)
		{
			auto& stream = type == QtDebugMsg ? std::cout : std::cerr;
			const bool colour = IsTerminalOutput ();
			if (colour && info.Colour_)
				stream << info.Colour_;
			stream << info.Prefix_;
			if (colour)
				stream << "\033[0m";
			return { &stream, NoDelete {} };
		}

		const auto& path = QFile::encodeName (QDir::toNativeSeparators (QDir::homePath () + "/.velnor/" + info.FileName_));
		// The logs record forwarded URLs and arguments: a new file is the user's alone.
		if (const int fd = open (path.constData (), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR); fd >= 0)
			close (fd);
		return std::make_shared<std::ofstream> (path.constData (), std::ios::out | std::ios::app);
	}

	namespace
	{
		/** What the writer keeps between messages. Messages come until the process ends,
		 * from destructors that run after main () and after the program's static data is
		 * gone: the state is made on first use and never destroyed.
		 */
		struct WriterState
		{
			/** Serialises all writing. */
			QMutex Mutex_;
			// Shared by all levels, so the numbers give the order of messages across the separate
			// files.
			quint32 Counter_ = 0;
			WarningLimiter Limiter_;
			/** Where the warnings went, for the counts written at quit. */
			DebugWriteFlags WarningFlags_ = DWFNone;
		};

		WriterState& GetState ()
		{
			static const auto state = new WriterState;
			return *state;
		}

		// Milliseconds since the first call, on a clock that does not jump when the system time is
		// changed.
		qint64 SteadyMs ()
		{
			static const auto start = std::chrono::steady_clock::now ();
			return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now () - start).count ();
		}

		// The caller must hold the state's mutex: it protects the counter and keeps lines from
		// mixing.
		void WriteLocked (QtMsgType type, const QByteArray& message, DebugWriteFlags flags)
		{
			const auto& stream = GetOstream (type, flags);
			// Padded to at least three digits: 7 prints as 007, 1000 in full. The fill character
			// is reset afterwards because the console streams outlive this call.
			const auto number = GetState ().Counter_++;
			const auto thread = static_cast<const void*> (QThread::currentThread ());
			const auto& time = QDateTime::currentDateTime ().toString ("dd.MM.yyyy HH:mm:ss.zzz").toUtf8 ();

			*stream << "[" << time.constData () << "] ["
					<< thread << "] ["
					<< std::setfill ('0') << std::setw (3) << number << std::setfill (' ')
					<< "] ";
			// Written by size: a message may hold NUL bytes.
			stream->write (message.constData (), message.size ()) << std::endl;
		}
	}

	void WriteLogLine (QtMsgType type, const QByteArray& message, DebugWriteFlags flags)
	{
		if (message == "QObject::startTimer: QTimer can only be used with threads started with QThread")
			return;

		auto& state = GetState ();
		// The mutex is not recursive: code running under it must not log through Qt, or the
		// handler would wait for itself.
		QMutexLocker locker { &state.Mutex_ };

		if (type == QtWarningMsg)
		{
			state.WarningFlags_ = flags;
			// Reports can be due even when the message itself is held back, so they are written
			// before that is checked.
			const auto& decision = state.Limiter_.Check (message, SteadyMs ());
			for (const auto& report : decision.Reports_)
				WriteLocked (type, report, flags);
			if (!decision.Write_)
				return;
		}
		WriteLocked (type, message, flags);
	}

	void FlushLeftOutWarnings ()
	{
		auto& state = GetState ();
		QMutexLocker locker { &state.Mutex_ };
		for (const auto& report : state.Limiter_.Flush ())
			WriteLocked (QtWarningMsg, report, state.WarningFlags_);
	}

	// Keeps one older generation: debug.log becomes debug.log.0, replacing the previous one. A
	// missing file is no error.
	void Rotate (const QString& dirPath, const QString& name)
	{
		const QDir dir { dirPath };
		if (!dir.exists (name))
			return;

		// Files up to 20971519 bytes stay; from 20971520, exactly 20 MiB, they are rotated.
		if (QFileInfo { dir.filePath (name) }.size () <= 20 * 1024 * 1024 - 1)
			return;

		const auto& rotated = name + ".0";
		// QFile::rename does not overwrite, so the old copy has to go first. If it cannot be
		// removed, the rename fails too and the log goes on growing.
		if (dir.exists (rotated) && !QFile::remove (dir.filePath (rotated)))
			qWarning () << VELNOR_FUNC_INFO
					<< "unable to remove old file"
					<< rotated;

		if (!QFile::rename (dir.filePath (name), dir.filePath (rotated)))
			qWarning () << VELNOR_FUNC_INFO
					<< "failed to rename"
					<< name
					<< "to"
					<< rotated;
	}

	// Escaping comes before the conversion to UTF-8 because it works on UTF-16 units.
	void FileHandler (QtMsgType type, const QMessageLogContext&, const QString& message)
	{
		WriteLogLine (type, EscapeForLog (message).toUtf8 (), DWFNone);
	}

	void FileBacktraceHandler (QtMsgType type, const QMessageLogContext&, const QString& message)
	{
		WriteLogLine (type, EscapeForLog (message).toUtf8 (), BacktraceFlag);
	}

	void ConsoleHandler (QtMsgType type, const QMessageLogContext&, const QString& message)
	{
		WriteLogLine (type, EscapeForLog (message).toUtf8 (), ConsoleFlag);
	}

	void ConsoleBacktraceHandler (QtMsgType type, const QMessageLogContext&, const QString& message)
	{
		WriteLogLine (type, EscapeForLog (message).toUtf8 (), ConsoleFlag | BacktraceFlag);
	}
}
