// Input: the exception text, then chunks of gdb's standard output, separated by 0xff.
#include <cstddef>
#include <cstdint>
#include <QGuiApplication>
#include <QTextDocument>
#include <util/sys/sysinfo.h>
#include <plugins/faltrane/crashprocess/crashcmdline.h>
#include <plugins/faltrane/crashprocess/crashreport.h>
#include <plugins/faltrane/crashprocess/gdboutput.h>
#include <plugins/faltrane/crashprocess/highlighter.h>
#include "../fuzzsupport.h"

using namespace Velnor::Faltrane::CrashProcess;

namespace
{
	// What the document makes of one appended text: these characters break it.
	QString AsParagraphs (QString text)
	{
		// Replaced first, or the loop would turn the pair into two breaks: "a\r\nb" has to give
		// "a\nb", not "a\n\nb".
		text.replace ("\r\n", "\n");
		for (const auto ch : { QChar { '\r' }, QChar { QChar::ParagraphSeparator }, QChar { 0xfdd0 }, QChar { 0xfdd1 } })
			text.replace (ch, '\n');
		return text;
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	// A platform chosen in the environment wins; otherwise the run needs no display.
	if (qEnvironmentVariableIsEmpty ("QT_QPA_PLATFORM"))
		qputenv ("QT_QPA_PLATFORM", "offscreen");
	// The highlighter's formats need a GUI application; it lives for the whole run.
	new QGuiApplication { *argc, *argv };
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	const auto& input = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	// The byte 0xff never occurs in valid UTF-8, so it cannot cut proper text apart. Splitting
	// empty input still gives one empty chunk, so takeFirst has something to take.
	auto chunks = input.split ('\xff');

	CrashCmdLine cmdLine;
	cmdLine.ExInfo_ = QString::fromUtf8 (chunks.takeFirst ());

	QTextDocument doc;
	// Attached before any text arrives, so it also works on the document while the report grows.
	Highlighter highlighter { &doc };
	CrashReport report { &doc };
	report.Clear ();

	QStringList appended = MakeReportHead (cmdLine, { "x86_64", "Linux", "Debian", "6.1" });
	for (const auto& chunk : chunks)
		appended += SplitGdbOutput (chunk);
	// The leading breaks give two empty lines, and the text after them becomes the last line,
	// which trimming has to keep.
	appended << "\n\nGDB exited with code 0";
	for (const auto& paragraph : appended)
		report.Append (paragraph);
	highlighter.rehighlight ();

	// Each appended text starts a paragraph of its own: "a" followed by "b\r\nc" has to read back
	// as "a\nb\nc".
	QStringList expected;
	for (const auto& paragraph : appended)
		expected << AsParagraphs (paragraph);
	const auto& text = report.Text ();
	if (text != expected.join ('\n'))
		__builtin_trap ();

	// Trimming changes the document, so the full text was taken and compared beforehand.
	report.TrimHandlerFrames ();
	// Runs the highlighter over the blocks that are left after the removal.
	highlighter.rehighlight ();
	const auto& lines = text.split ('\n');
	const auto& trimmed = report.Text ().split ('\n');
	// Trimming the document has to give the same lines as TrimHandlerFrames does on the plain
	// list, add none, and leave the first and last as they were.
	if (trimmed != TrimHandlerFrames (lines) || trimmed.size () > lines.size () ||
			trimmed.first () != lines.first () || trimmed.last () != lines.last ())
		__builtin_trap ();
	return 0;
}
