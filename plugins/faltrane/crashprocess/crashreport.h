#pragma once

#include <QDateTime>
#include <QStringList>

class QTextDocument;

namespace Velnor::Util::SysInfo
{
	struct OSInfo;
}

namespace Velnor::Faltrane::CrashProcess
{
	struct CrashCmdLine;

	/** The report's system and exception sections and the backtrace header, one entry
	 * a paragraph to append (an entry may begin with line breaks).
	 */
	QStringList MakeReportHead (const CrashCmdLine& cmdLine, const Util::SysInfo::OSInfo& os);

	/** The lines without the crash handler's own frames: those between the crashing
	 * thread's header and the first "signal handler called" line.
	 *
	 * Lines without that marker, or without a "Thread " line between the backtrace's
	 * header and the marker, come back as they are.
	 */
	QStringList TrimHandlerFrames (QStringList lines);

	/** "vn_crash_yy_MM_dd-hh_mm_ss.log" for the time. */
	QString MakeCrashLogName (const QDateTime& time);

	/** The report as paragraphs of plain text in a document. */
	class CrashReport
	{
		QTextDocument * const Doc_;
		bool HasParagraphs_ = false;
	public:
		explicit CrashReport (QTextDocument *doc);

		/** Empties the document and gives it the report's background. */
		void Clear ();

		/** Appends the text as plain text in a new paragraph ("\n" starts more). */
		void Append (const QString& text);

		/** The paragraphs joined by "\n", every character as it was appended. */
		QString Text () const;

		/** Cuts the crash handler's frames out of the report (TrimHandlerFrames()). */
		void TrimHandlerFrames ();
	};
}
