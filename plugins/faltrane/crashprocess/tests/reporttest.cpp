/*
 * Checks two parts of the crash report's code: cutting the handler's own frames out of a
 * backtrace, and colouring backtrace paragraphs. Both tests are driven by tables: a slot ending in
 * _data fills the rows, and the slot of the same stem runs once per row. Trimming is compared on a
 * plain list of lines and then through a CrashReport over a text document. For colouring, the
 * expected spans and the ranges found in the layout both pass through Describe, so that they are
 * compared as lists of readable strings.
 */
#include <QtTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <plugins/faltrane/crashprocess/crashreport.h>
#include <plugins/faltrane/crashprocess/highlighter.h>

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		// "start+length color[ bold]" of a range.
		QString Describe (int start, int length, const QTextCharFormat& format)
		{
			// QColor::name () gives lower-case "#rrggbb". Expected colours take the same way
			// through QColor, so "#B3925D" in a row matches as "#b3925d".
			auto result = QString { "%1+%2 %3" }
					.arg (start)
					.arg (length)
					.arg (format.foreground ().color ().name ());
			// Expect sets this same weight for a bold span, so both sides get the suffix by one
			// condition.
			if (format.fontWeight () == 75)
				result += " bold";
			return result;
		}

		// An expected range: where the span lies in the text, and its colour.
		struct Span
		{
			QString Text_;
			const char *Color_;
			bool Bold_ = false;
		};

		QStringList Expect (const QString& text, const QList<Span>& spans)
		{
			QStringList result;
			// The search goes on behind the previous span, so spans must be listed in text order.
			// In "#3  <signal handler called>" the "#3" gives "0+2 #555555"; the next search
			// starts at 2 and gives "5+21 #e20800 bold".
			int from = 0;
			for (const auto& span : spans)
			{
				// A span that is missing from the text gives -1 here, which shows up as a start of
				// -1 in the expected string.
				const auto start = text.indexOf (span.Text_, from);
				QTextCharFormat format;
				format.setForeground (QColor { span.Color_ });
				if (span.Bold_)
					format.setFontWeight (75);
				result << Describe (start, span.Text_.size (), format);
				from = start + span.Text_.size ();
			}
			return result;
		}
	}

	class ReportTest : public QObject
	{
		Q_OBJECT
	private slots:
		void trimming_data ()
		{
			QTest::addColumn<QStringList> ("lines");
			QTest::addColumn<QStringList> ("trimmed");

			const QStringList head { "=== SYSTEM INFO ===", "", "", "=== BACKTRACE ===" };
			// Frames #0 to #2 of the thread with the marker go, while its header and the other
			// thread's frames stay. The remaining frames keep their numbers, so #3 follows the
			// header.
			QTest::newRow ("handler frames removed")
					<< head + QStringList { "Thread 2 (LWP 8):", "#0  poll ()",
							"Thread 1 (LWP 7):", "#0  pause ()", "#1  WaitForDebugger ()", "#2  HandleSegv ()",
							"#3  <signal handler called>", "#4  main ()", "", "", "GDB exited with code 0" }
					<< head + QStringList { "Thread 2 (LWP 8):", "#0  poll ()",
							"Thread 1 (LWP 7):", "#3  <signal handler called>", "#4  main ()",
							"", "", "GDB exited with code 0" };
			QTest::newRow ("marker right after the header")
					<< QStringList { "Thread 1 (LWP 7):", "#0  <signal handler called>", "#1  main ()" }
					<< QStringList { "Thread 1 (LWP 7):", "#0  <signal handler called>", "#1  main ()" };
			// Thread 1 has a marker too, yet its frame "#0  b ()" stays.
			QTest::newRow ("only the first marker counts")
					<< QStringList { "Thread 2:", "#0  a ()", "#1  <signal handler called>",
							"Thread 1:", "#0  b ()", "#1  <signal handler called>" }
					<< QStringList { "Thread 2:", "#1  <signal handler called>",
							"Thread 1:", "#0  b ()", "#1  <signal handler called>" };
			QTest::newRow ("no marker")
					<< head + QStringList { "Thread 1 (LWP 7):", "#0  pause ()", "#1  main ()" }
					<< head + QStringList { "Thread 1 (LWP 7):", "#0  pause ()", "#1  main ()" };
			// "Thread ID: 0x2a" begins like a thread header but lies before the backtrace. Taking
			// it for one would cut the lines from there to the marker, the "=== BACKTRACE ==="
			// heading among them.
			const QStringList withException { "=== SYSTEM INFO ===", "", "", "=== EXCEPTION INFO ===",
					"Code: 0xb", "Thread ID: 0x2a", "", "", "=== BACKTRACE ===" };
			QTest::newRow ("no thread header in the backtrace")
					<< withException + QStringList { "#0  pause ()", "#1  <signal handler called>", "#2  main ()" }
					<< withException + QStringList { "#0  pause ()", "#1  <signal handler called>", "#2  main ()" };
			// A header below the marker does not count: the search for it goes upwards from the
			// marker.
			QTest::newRow ("no thread header before the marker")
					<< head + QStringList { "#0  pause ()", "#1  <signal handler called>", "Thread 1 (LWP 7):" }
					<< head + QStringList { "#0  pause ()", "#1  <signal handler called>", "Thread 1 (LWP 7):" };
		}

		void trimming ()
		{
			QFETCH (QStringList, lines);
			QFETCH (QStringList, trimmed);
			// This is the free function on a list; the method of the same name below works on the
			// document.
			QCOMPARE (TrimHandlerFrames (lines), trimmed);

			// The same on the report's document.
			QTextDocument doc;
			CrashReport report { &doc };
			report.Clear ();
			for (const auto& line : lines)
				report.Append (line);
			report.TrimHandlerFrames ();
			// Blank lines must survive as paragraphs of their own, and no line break may follow
			// the last line.
			QCOMPARE (report.Text (), trimmed.join ('\n'));
		}

		void highlighting_data ()
		{
			QTest::addColumn<QString> ("paragraph");
			QTest::addColumn<QStringList> ("ranges");

			const auto row = [] (const char *name, const QString& text, const QList<Span>& spans)
			{
				// Rows name the coloured pieces by their text, and Expect works out the offsets,
				// so a sample can change without recounting.
				QTest::newRow (name) << text << Expect (text, spans);
			};

			row ("thread header", R"(Thread 1 (Thread 0x7f12 (LWP 42) "crashfixture"):)",
					{ { R"(Thread 1 (Thread 0x7f12 (LWP 42) "crashfixture"):)", "#B3925D" } });
			row ("signal handler called", "#3  <signal handler called>",
					{ { "#3", "#555555" }, { "signal handler called", "#E20800", true } });
			row ("address, plain name, location after \" at \"",
					"#0  0x00007f3a2b in __GI___clock_nanosleep (clockid=0) at ../sysdeps/nanosleep.c:71",
					{ { "#0", "#555555" }, { "0x00007f3a2b", "#BBBBBB" }, { "__GI___clock_nanosleep", "#462886" },
						{ "../sysdeps/nanosleep.c", "#0057AE" } });
			// The "::" between scope and name stays uncoloured, and the name's range takes in the
			// blank before the parenthesis.
			row ("name with \"::\"",
					"#2  Velnor::Fixture::WaitForDebugger () at crashfixture.cpp:14",
					{ { "#2", "#555555" }, { "Velnor::Fixture", "#008C00" }, { "WaitForDebugger ", "#644A9B", true },
						{ "crashfixture.cpp", "#0057AE" } });
			row ("address and a name with \"::\"",
					"#12 0x000055d1 in QCoreApplication::exec() () at kernel/qcoreapplication.cpp:1423",
					{ { "#12", "#555555" }, { "0x000055d1", "#BBBBBB" }, { "QCoreApplication", "#008C00" },
						{ "exec", "#644A9B", true }, { "kernel/qcoreapplication.cpp", "#0057AE" } });
			row ("unknown name", "#5  0x0000555555 in ?? ()",
					{ { "#5", "#555555" }, { "0x0000555555", "#BBBBBB" }, { "??", "#E85752" } });
			row ("location after \" from \"",
					"#4  0x00007f in __libc_start_call_main () from /lib/x86_64-linux-gnu/libc.so.6",
					{ { "#4", "#555555" }, { "0x00007f", "#BBBBBB" }, { "__libc_start_call_main", "#462886" },
						{ "/lib/x86_64-linux-gnu/libc.so.6", "#0057AE" } });
			row ("markup in a name stays text",
					"#1  Foo<b>::bar (this=0x1) at foo.cpp:3",
					{ { "#1", "#555555" }, { "Foo<b>", "#008C00" }, { "bar ", "#644A9B", true },
						{ "foo.cpp", "#0057AE" } });
			row ("frame number only", "#7", { { "#7", "#555555" } });
			// Without spans the expected list is empty, so a single coloured range fails the row.
			row ("other lines", "[Inferior 1 (process 42) killed]", {});
			row ("thread not at the start", " Thread 1:", {});
		}

		void highlighting ()
		{
			QFETCH (QString, paragraph);
			QFETCH (QStringList, ranges);

			QTextDocument doc;
			Highlighter highlighter { &doc };
			doc.setPlainText (paragraph);
			// Called directly, so that the ranges are there without a turn of the event loop.
			highlighter.rehighlight ();

			QStringList result;
			// The ranges lie in the block's layout, not in the document's own character formats. A
			// row holds one paragraph, so the first block is enough.
			for (const auto& range : doc.firstBlock ().layout ()->formats ())
				result << Describe (range.start, range.length, range.format);
			QCOMPARE (result, ranges);
		}
	};
}

// QTEST_MAIN creates the GUI application object that fonts and text layouts need.
QTEST_MAIN (Velnor::Faltrane::CrashProcess::ReportTest)
#include "reporttest.moc"
