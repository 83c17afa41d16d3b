#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

namespace Velnor::DebugHandler
{
	/** Rate-limits repeated warnings, so that a flood (a client resetting thousands of
	 * connections) cannot fill the disk with one line each.
	 *
	 * A warning (its text with numbers and addresses left aside) may write Burst lines per
	 * Window; warnings of one kind (the same text but for their quoted parts) may write
	 * KindBurst lines per Window together. The rest of the window's warnings of a kind are
	 * left out and counted. The next warning after the kind's window (or Flush ()) reports
	 * how many were left out. Not thread-safe: the logger's lock guards it.
	 */
	class WarningLimiter
	{
	public:
		static constexpr int Burst = 10;
		static constexpr int KindBurst = 50;
		static constexpr qint64 WindowMs = 60 * 1000;

		struct Decision
		{
			bool Write_ = true;
			/** Lines to write first: the counts of warnings left out, one per kind. */
			QList<QByteArray> Reports_;
		};

		/** Whether to write the message at the time (milliseconds of a steady clock). */
		Decision Check (const QByteArray& message, qint64 nowMs);

		/** The reports of every kind whose warnings were left out, resetting their counts. */
		QList<QByteArray> Flush ();

		/** The kind of a message, as its reports show it: its quoted parts, numbers and
		 * addresses, which differ from one occurrence to the next, as placeholders.
		 */
		static QByteArray GetKind (const QByteArray& message);

		/** The message with its numbers and addresses as placeholders: its repeats are
		 * the warnings of the same text.
		 */
		static QByteArray GetRepeatKey (const QByteArray& message);
	private:
		struct KindState
		{
			qint64 WindowStart_ = 0;
			int Written_ = 0;
			int LeftOut_ = 0;
			/** The lines written in the window by repeat key. */
			QHash<QByteArray, int> WrittenRepeats_;
		};
		QHash<QByteArray, KindState> Kinds_;
		qint64 LastSweep_ = 0;

		static QByteArray Report (const QByteArray& kind, int count);
	};
}
