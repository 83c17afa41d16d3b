/*
 * Composes the report's head, keeps the report as paragraphs in a text document and cuts the crash
 * handler's frames from the backtrace. The trimming works on lines, so CrashReport turns its
 * paragraphs into lines and, if some were cut, fills the document again.
 */
#include "crashreport.h"
#include <algorithm>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <util/sys/sysinfo.h>
#include "crashcmdline.h"

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		const QString HandlerMarker = "signal handler called";
		const QString BacktraceHeader = "=== BACKTRACE ===";
	}

	QStringList MakeReportHead (const CrashCmdLine& cmdLine, const Util::SysInfo::OSInfo& os)
	{
		QStringList head
		{
			"=== SYSTEM INFO ===",
			"Offending signal: " + QString::number (cmdLine.Signal_),
			"App path: " + cmdLine.AppPath_,
			"App version: " + cmdLine.Version_,
			"Qt version (build-time): " QT_VERSION_STR,
			"Qt version (runtime): " + QString { qVersion () },
			"OS: " + os.OsName_,
			"OS version: " + os.OsVersion_
		};

		if (!cmdLine.ExInfo_.isEmpty ())
			head << "\n\n=== EXCEPTION INFO ===" << cmdLine.ExInfo_.trimmed ();

		// The line breaks become two empty paragraphs on appending, so the header is a line of its
		// own, as TrimHandlerFrames() expects.
		head << "\n\n" + BacktraceHeader;
		return head;
	}

	QStringList TrimHandlerFrames (QStringList lines)
	{
		const auto marker = std::find_if (lines.begin (), lines.end (),
				[] (const QString& line) { return line.contains (HandlerMarker); });
		if (marker == lines.end ())
			return lines;

		// The search stays within the backtrace: the exception text has a "Thread ID" line.
		for (auto header = marker; header != lines.begin (); )
		{
			--header;
			if (*header == BacktraceHeader)
				break;
			if (header->startsWith ("Thread "))
			{
				// From "Thread 1", "#0", "#1", "#2 <signal handler called>", "#3" the entries #0
				// and #1 go; the thread line and the marker stay.
				lines.erase (header + 1, marker);
				break;
			}
		}
		return lines;
	}

	QString MakeCrashLogName (const QDateTime& time)
	{
		// The largest unit comes first, so names sort by time; MM is the month, mm the minutes.
		return "vn_crash_" + time.toString ("yy_MM_dd-hh_mm_ss") + ".log";
	}

	CrashReport::CrashReport (QTextDocument *doc)
	: Doc_ { doc }
	{
	}

	void CrashReport::Clear ()
	{
		Doc_->clear ();
		// An empty document still has one block. The first Append() fills it instead of adding
		// another, which would leave a blank line on top.
		HasParagraphs_ = false;

		const auto root = Doc_->rootFrame ();
		auto format = root->frameFormat ();
		format.setBackground (QColor { "#dddddd" });
		root->setFrameFormat (format);
	}

	void CrashReport::Append (const QString& text)
	{
		QTextCursor cursor { Doc_ };
		cursor.movePosition (QTextCursor::End);
		if (HasParagraphs_)
			cursor.insertBlock ();
		cursor.insertText (text);
		HasParagraphs_ = true;
	}

	QString CrashReport::Text () const
	{
		// Goes by blocks because QTextDocument::toPlainText() turns non-breaking spaces into plain
		// ones.
		QStringList paragraphs;
		for (auto block = Doc_->begin (); block != Doc_->end (); block = block.next ())
			paragraphs << block.text ();
		return paragraphs.join ('\n');
	}

	void CrashReport::TrimHandlerFrames ()
	{
		const auto& lines = Text ().split ('\n');
		// The qualified name picks the free function, which the method hides. It does nothing but
		// remove lines, so equal sizes mean an unchanged report.
		const auto& trimmed = CrashProcess::TrimHandlerFrames (lines);
		if (trimmed.size () == lines.size ())
			return;

		Clear ();
		for (const auto& line : trimmed)
			Append (line);
	}
}
