#include <QtTest>
#include <shell/warninglimiter.h>

namespace Velnor
{
	using DebugHandler::WarningLimiter;

	class WarningLimiterTest : public QObject
	{
		Q_OBJECT

		// "w" for each warning written, "-" for each left out, the reports in brackets.
		static QString Run (WarningLimiter& limiter, const QByteArray& message, int count, qint64 at)
		{
			QString result;
			for (int i = 0; i < count; ++i)
			{
				const auto& decision = limiter.Check (message, at);
				for (const auto& report : decision.Reports_)
					result += '[' + QString::fromUtf8 (report) + ']';
				result += decision.Write_ ? 'w' : '-';
			}
			return result;
		}
	private slots:
		void kinds_data ()
		{
			QTest::addColumn<QByteArray> ("message");
			QTest::addColumn<QByteArray> ("kind");
			QTest::addColumn<QByteArray> ("repeatKey");
			QTest::newRow ("numbers") << QByteArray { "f() port 4242 of 7" }
					<< QByteArray { "f() port <number> of <number>" } << QByteArray { "f() port <number> of <number>" };
			QTest::newRow ("quoted texts") << QByteArray { "f() reset \"127.0.0.1:80\" \"a \\\"b\\\" c\" end" }
					<< QByteArray { "f() reset <text> <text> end" }
					<< QByteArray { "f() reset \"<number>.<number>.<number>.<number>:<number>\" \"a \\\"b\\\" c\" end" };
			QTest::newRow ("addresses") << QByteArray { "f() object 0x55d0ab12 QObject(0x7ffe)" }
					<< QByteArray { "f() object <address> QObject(<address>)" }
					<< QByteArray { "f() object <address> QObject(<address>)" };
			QTest::newRow ("digits of names") << QByteArray { "Qt5 IPv6 utf8 x0x1 0x" }
					<< QByteArray { "Qt5 IPv6 utf8 x0x1 <number>x" } << QByteArray { "Qt5 IPv6 utf8 x0x1 <number>x" };
			QTest::newRow ("plain text") << QByteArray { "void X::f() null item" }
					<< QByteArray { "void X::f() null item" } << QByteArray { "void X::f() null item" };
		}

		void kinds ()
		{
			QFETCH (QByteArray, message);
			QFETCH (QByteArray, kind);
			QFETCH (QByteArray, repeatKey);
			QCOMPARE (WarningLimiter::GetKind (message), kind);
			QCOMPARE (WarningLimiter::GetRepeatKey (message), repeatKey);
		}

		// One line for each of a dozen plug-ins that cannot be used: none is left out.
		void warningsQuotingDifferentTextsAreWritten ()
		{
			WarningLimiter limiter;
			QString written;
			for (int i = 0; i < WarningLimiter::Burst + 2; ++i)
				written += Run (limiter, "\"Plugin " + QByteArray (1, 'A' + i) + "\" failed to initialize because of: "
						"QSet() QSet(\"org.Velnor.Host\")", 1, 1000 + i);
			QCOMPARE (written, QString (WarningLimiter::Burst + 2, 'w'));
			QCOMPARE (limiter.Flush (), QList<QByteArray> {});
		}

		// A peer whose texts are quoted cannot flood the log by changing them.
		void floodOfQuotedTextsIsLimited ()
		{
			WarningLimiter limiter;
			QString written;
			for (int i = 0; i < WarningLimiter::KindBurst + 5; ++i)
				written += Run (limiter, "f() cannot parse \"" + QByteArray (i + 1, 'a') + '"', 1, 1000);
			QCOMPARE (written, QString (WarningLimiter::KindBurst, 'w') + QString (5, '-'));
			QCOMPARE (limiter.Flush (), QList<QByteArray> { "5 more warnings like this were left out: f() cannot parse <text>" });
		}

		// A flood writes a burst, counts the rest and reports the count when its window is over.
		void floodIsCountedAndReported ()
		{
			WarningLimiter limiter;
			const QString burst { WarningLimiter::Burst, 'w' };
			QCOMPARE (Run (limiter, "f() reset 1", 25, 1000), burst + QString (15, '-'));

			// Another kind is not held back by the flood.
			QCOMPARE (Run (limiter, "g() other", 1, 2000), "w");

			// Still in the window: still left out.
			QCOMPARE (Run (limiter, "f() reset 2", 2, 1000 + WarningLimiter::WindowMs - 1), "--");

			// The next window reports the 17 left out first, then writes again.
			QCOMPARE (Run (limiter, "f() reset 3", 1, 1000 + WarningLimiter::WindowMs),
					"[17 more warnings like this were left out: f() reset <number>]w");
		}

		// A kind that went quiet reports its count with the next warning of any kind, and at quit.
		void quietKindIsReported ()
		{
			WarningLimiter limiter;
			Run (limiter, "f() reset 1", WarningLimiter::Burst + 3, 0);
			QCOMPARE (Run (limiter, "g() other", 1, 2 * WarningLimiter::WindowMs),
					"[3 more warnings like this were left out: f() reset <number>]w");

			Run (limiter, "h() again", WarningLimiter::Burst + 2, 3 * WarningLimiter::WindowMs);
			QCOMPARE (limiter.Flush (), QList<QByteArray> { "2 more warnings like this were left out: h() again" });
			QCOMPARE (limiter.Flush (), QList<QByteArray> {});
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::WarningLimiterTest)
#include "warninglimitertest.moc"
