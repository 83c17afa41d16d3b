/*
 * Checks the text built for a crashed process, the writer that puts numbers into a fixed buffer,
 * and the base64 encoder, each against literal strings or Qt's own conversions. A slot ending in
 * _data fills a table, and Qt Test runs the slot of the same name once per row. The text test
 * packs a row into a siginfo_t and a ucontext_t, as a signal handler would receive them, so no
 * signal is raised. The remaining slots probe buffers that are too small.
 */
#include <QtTest>
#include <unistd.h>
#include <climits>
#include <cstring>
#include <csignal>
#include <ucontext.h>
#include <exceptiontext.h>
#include <signalsafewriter.h>

namespace Velnor::Faltrane
{
	class ExceptionTextTest : public QObject
	{
		Q_OBJECT
	private slots:
		void text_data ()
		{
			QTest::addColumn<int> ("signal");
			QTest::addColumn<int> ("code");
			QTest::addColumn<quint64> ("address");
			QTest::addColumn<quint64> ("instruction");
			QTest::addColumn<quint64> ("error");
			QTest::addColumn<QByteArray> ("module");
			QTest::addColumn<qint64> ("thread");
			QTest::addColumn<QByteArray> ("expected");
			// The sender's process ID of a sent signal (it shares its place with the
			// address); -1 for this process.
			QTest::addColumn<qint64> ("sender");

			// Common start of the rows with signal 11 (0xb), code 1 and thread 1234, which is
			// 0x4d2: all numbers are expected in hexadecimal.
			const QByteArray head = "Code: 0xb\nAddress: 0x7f00aa10 (Crashed module: /usr/lib/libx.so)\n"
					"Flags: 0x1\nThread ID: 0x4d2\n";
			// The error value selects the verb: 0x4 has neither bit 0x2 nor bit 0x10 set, which
			// gives a read.
			QTest::newRow ("read of 0x10") << SIGSEGV << int { SEGV_MAPERR } << 0x10ull << 0x7f00aa10ull << 0x4ull
					<< QByteArray { "/usr/lib/libx.so" } << 1234ll
					<< head + "Read to/from address 0x10 \n" << 0ll;
			// Differs from the read by bit 0x2 of the error value (0x6 = 0x4 + 0x2), which turns
			// "Read" into "Write".
			QTest::newRow ("write") << SIGSEGV << int { SEGV_MAPERR } << 0x20ull << 0x7f00aa10ull << 0x6ull
					<< QByteArray { "/usr/lib/libx.so" } << 1234ll
					<< head + "Write to/from address 0x20 \n" << 0ll;
			// 0x15 contains bit 0x10, an instruction fetch, and is reported as a DEP violation.
			// The empty module leaves out the whole parenthesis after the address.
			QTest::newRow ("instruction fetch") << SIGSEGV << int { SEGV_ACCERR } << 0x7ffd0000ull << 0x7ffd0000ull << 0x15ull
					<< QByteArray {} << 0x1ll
					<< QByteArray { "Code: 0xb\nAddress: 0x7ffd0000\nFlags: 0x2\nThread ID: 0x1\n"
							"DEP violation to/from address 0x7ffd0000 \n" } << 0ll;
			QTest::newRow ("bus error") << SIGBUS << int { BUS_ADRERR } << 0x7f1234567000ull << 0x401000ull << 0x4ull
					<< QByteArray { "/opt/app dir/velnor-qt5" } << 0xabcdefll
					<< QByteArray { "Code: 0x7\nAddress: 0x401000 (Crashed module: /opt/app dir/velnor-qt5)\n"
							"Flags: 0x2\nThread ID: 0xabcdef\nRead to/from address 0x7f1234567000 \n" } << 0ll;
			// Signals other than SIGSEGV and SIGBUS end after the thread ID: an access line would
			// make no sense for them.
			QTest::newRow ("illegal instruction") << SIGILL << int { ILL_ILLOPN } << 0x401000ull << 0x401000ull << 0x0ull
					<< QByteArray { "/lib/a.so" } << 0x10ll
					<< QByteArray { "Code: 0x4\nAddress: 0x401000 (Crashed module: /lib/a.so)\nFlags: 0x2\nThread ID: 0x10\n" } << 0ll;
			QTest::newRow ("division by zero") << SIGFPE << int { FPE_INTDIV } << 0x401000ull << 0x401000ull << 0x0ull
					<< QByteArray {} << 0x10ll
					<< QByteArray { "Code: 0x8\nAddress: 0x401000\nFlags: 0x1\nThread ID: 0x10\n" } << 0ll;
			// SI_KERNEL is 0x80, a positive code, so the signal counts as a fault and keeps its
			// access line even with address 0.
			QTest::newRow ("sent by the kernel, zero address") << SIGSEGV << int { SI_KERNEL } << 0x0ull << 0x0ull << 0x0ull
					<< QByteArray {} << 0x10ll
					<< QByteArray { "Code: 0xb\nAddress: 0x0\nFlags: 0x80\nThread ID: 0x10\nRead to/from address 0x0 \n" } << 0ll;
			// SI_TKILL is -6, printed as the 32-bit pattern 0xfffffffa. The sender column is 0, so
			// si_pid keeps the zero of the address and the text names process 0.
			QTest::newRow ("sent by a thread, negative code") << SIGSEGV << int { SI_TKILL } << 0x0ull << 0xffffffffffffffffull << 0x0ull
					<< QByteArray {} << 0x10ll
					<< QByteArray { "Code: 0xb\nAddress: 0xffffffffffffffff\nFlags: 0xfffffffa\nThread ID: 0x10\n"
							"sent by process 0\n" } << 0ll;

			// Has no sender line: a signal the process sent to itself is expected to end here,
			// while the row with sender 99 appends one.
			const QByteArray abortHead = "Code: 0x6\nAddress: 0x7f00aa10\nFlags: 0xfffffffa\nThread ID: 0x10\n";
			QTest::newRow ("abort: SIGABRT of this process") << SIGABRT << int { SI_TKILL } << 0x0ull << 0x7f00aa10ull << 0x0ull
					<< QByteArray {} << 0x10ll << abortHead << -1ll;
			// SI_USER is 0, the border case: it already counts as sent, so the sender replaces the
			// access line although the error value is 0x4.
			QTest::newRow ("kill -SEGV from another process") << SIGSEGV << int { SI_USER } << 0x0ull << 0x7f00aa10ull << 0x4ull
					<< QByteArray { "/usr/lib/libx.so" } << 1234ll
					<< QByteArray { "Code: 0xb\nAddress: 0x7f00aa10 (Crashed module: /usr/lib/libx.so)\n"
							"Flags: 0x0\nThread ID: 0x4d2\nsent by process 4321\n" } << 4321ll;
			QTest::newRow ("sigqueue from another process") << SIGBUS << int { SI_QUEUE } << 0x0ull << 0x7f00aa10ull << 0x4ull
					<< QByteArray {} << 0x10ll
					<< QByteArray { "Code: 0x7\nAddress: 0x7f00aa10\nFlags: 0xffffffff\nThread ID: 0x10\nsent by process 77\n" } << 77ll;
			QTest::newRow ("tgkill -ABRT from another process") << SIGABRT << int { SI_TKILL } << 0x0ull << 0x7f00aa10ull << 0x0ull
					<< QByteArray {} << 0x10ll << abortHead + "sent by process 99\n" << 99ll;
		}

		void text ()
		{
			QFETCH (int, signal);
			QFETCH (int, code);
			QFETCH (quint64, address);
			QFETCH (quint64, instruction);
			QFETCH (quint64, error);
			QFETCH (QByteArray, module);
			QFETCH (qint64, thread);
			QFETCH (QByteArray, expected);
			QFETCH (qint64, sender);

			siginfo_t info {};
			info.si_signo = signal;
			info.si_code = code;
			info.si_addr = reinterpret_cast<void*> (address);
			// Has to follow the address and be skipped for 0: si_pid overlays the low half of
			// si_addr, so storing 0 would turn address 0x10 into 0x0.
			if (sender)
				info.si_pid = sender < 0 ? getpid () : static_cast<pid_t> (sender);
			ucontext_t context {};
			// REG_RIP and REG_ERR exist on x86-64, which ties this test to that platform.
			context.uc_mcontext.gregs [REG_RIP] = static_cast<greg_t> (instruction);
			context.uc_mcontext.gregs [REG_ERR] = static_cast<greg_t> (error);

			char buffer [512];
			const auto length = BuildExceptionText (signal, info, context, module.constData (),
					static_cast<long> (thread), buffer, sizeof (buffer));
			// Compared twice: by the returned length, then up to the terminator. Together they
			// show that the length leaves out the terminator and that it stands right behind the
			// text.
			QCOMPARE (QByteArray (buffer, static_cast<int> (length)), expected);
			QCOMPARE (QByteArray { buffer }, expected);
		}

		void textIsCutToTheBuffer ()
		{
			siginfo_t info {};
			ucontext_t context {};
			const QByteArray module (300, 'm');
			char buffer [64];
			// The filler makes a write past the stated size visible.
			std::memset (buffer, 'x', sizeof (buffer));
			// The buffer is announced as 40 bytes though it has 64: 39 characters and the
			// terminator at index 39 must fit, and index 40 must still hold the filler.
			const auto length = BuildExceptionText (SIGSEGV, info, context, module.constData (), 1, buffer, 40);
			QCOMPARE (length, size_t { 39 });
			QCOMPARE (buffer [39], '\0');
			QCOMPARE (buffer [40], 'x');
		}

		void numbers_data ()
		{
			QTest::addColumn<qint64> ("value");

			// Covers the step from one digit to two, and LLONG_MIN, whose magnitude does not fit a
			// signed 64-bit integer and so breaks a plain negation.
			for (const auto value : { 0ll, 1ll, 9ll, 10ll, 255ll, -1ll, -4096ll, 0x7fffffffll,
					LLONG_MAX, LLONG_MIN })
				QTest::newRow (QByteArray::number (value)) << static_cast<qint64> (value);
		}

		void numbers ()
		{
			QFETCH (qint64, value);

			// Large enough for the longest result: 20 characters for LLONG_MIN, plus the
			// terminator.
			char buffer [32];
			SignalSafeWriter decimal { buffer, sizeof (buffer) };
			decimal.AppendDecimal (value);
			QCOMPARE (QByteArray { buffer }, QByteArray::number (value));

			// Writes over the decimal text from the start. For 255 the buffer holds "255" and must
			// then read "ff", so the terminator has to replace the old third character.
			SignalSafeWriter hex { buffer, sizeof (buffer) };
			// No "0x" is added here, and negative values appear as 64-bit two's complement: -1
			// gives sixteen "f".
			hex.AppendHex (static_cast<quint64> (value));
			QCOMPARE (QByteArray { buffer }, QByteArray::number (static_cast<quint64> (value), 16));
		}

		void base64_data ()
		{
			QTest::addColumn<QByteArray> ("data");

			// Lengths 0 to 3 go through the padding cases: none, two "=", one "=", none.
			QTest::newRow ("empty") << QByteArray {};
			QTest::newRow ("one byte") << QByteArray { "a" };
			QTest::newRow ("two bytes") << QByteArray { "ab" };
			QTest::newRow ("three bytes") << QByteArray { "abc" };
			// The explicit size is needed because of the zero byte, at which the array would
			// otherwise end. Bytes above 0x7f catch sign extension of char.
			QTest::newRow ("high bytes") << QByteArray { "\xff\xfe\x80\x00\x7f", 5 };
			QTest::newRow ("exception text") << QByteArray { "Code: 0xb\nAddress: 0x7f00aa10\nRead to/from address 0x10 \n" };
		}

		void base64 ()
		{
			QFETCH (QByteArray, data);

			char buffer [256];
			const auto length = EncodeBase64 (data.constData (), static_cast<size_t> (data.size ()), buffer, sizeof (buffer));
			QCOMPARE (QByteArray (buffer, static_cast<int> (length)), data.toBase64 ());
			// Base64Length, like the returned length, does not count the terminator, so a caller
			// has to reserve one byte more.
			QCOMPARE (length, Base64Length (static_cast<size_t> (data.size ())));
			QCOMPARE (QByteArray::fromBase64 (buffer), data);
		}

		void base64ThatDoesNotFitGivesNothing ()
		{
			// Four bytes encode to 8 characters, so 9 bytes are the least that suffice. With 8 the
			// result is an empty string and length 0, not a cut text that would decode to
			// something else.
			char buffer [9];
			QCOMPARE (EncodeBase64 ("abcd", 4, buffer, 8), size_t { 0 });
			QCOMPARE (buffer [0], '\0');
			QCOMPARE (EncodeBase64 ("abcd", 4, buffer, 9), size_t { 8 });
			QCOMPARE (QByteArray { buffer }, QByteArray { "YWJjZA==" });
		}
	};
}

QTEST_APPLESS_MAIN (Velnor::Faltrane::ExceptionTextTest)
#include "exceptiontexttest.moc"
