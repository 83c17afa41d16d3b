#include "shell/warninglimiter.h"
#include <cctype>

namespace Velnor::DebugHandler
{
	namespace
	{
		bool IsWordChar (char ch)
		{
			return std::isalnum (static_cast<uchar> (ch)) || ch == '_';
		}

		/** The message with the parts that differ between occurrences as placeholders:
		 * numbers and addresses that start a word (not the digits of a name such as
		 * "Qt5") and, unless kept, quoted texts with their escaped quotes.
		 */
		QByteArray Normalise (const QByteArray& message, bool keepQuoted)
		{
			QByteArray result;
			result.reserve (message.size ());
			const auto size = message.size ();
			for (int i = 0; i < size; ++i)
			{
				const char ch = message.at (i);
				const bool wordStart = !i || !IsWordChar (message.at (i - 1));
				if (ch == '"' && !keepQuoted)
				{
					for (++i; i < size && message.at (i) != '"'; ++i)
						if (message.at (i) == '\\')
							++i;
					result += "<text>";
				}
				else if (wordStart && ch == '0' && i + 2 < size && message.at (i + 1) == 'x' &&
						std::isxdigit (static_cast<uchar> (message.at (i + 2))))
				{
					for (i += 2; i + 1 < size && std::isxdigit (static_cast<uchar> (message.at (i + 1))); ++i)
						;
					result += "<address>";
				}
				else if (wordStart && std::isdigit (static_cast<uchar> (ch)))
				{
					while (i + 1 < size && std::isdigit (static_cast<uchar> (message.at (i + 1))))
						++i;
					result += "<number>";
				}
				else
					result += ch;
			}
			return result;
		}
	}

	QByteArray WarningLimiter::GetKind (const QByteArray& message)
	{
		return Normalise (message, false);
	}

	QByteArray WarningLimiter::GetRepeatKey (const QByteArray& message)
	{
		return Normalise (message, true);
	}

	QByteArray WarningLimiter::Report (const QByteArray& kind, int count)
	{
		return QByteArray::number (count) + " more warnings like this were left out: " + kind;
	}

	WarningLimiter::Decision WarningLimiter::Check (const QByteArray& message, qint64 nowMs)
	{
		Decision result;

		// Kinds whose window is over report what they left out and are forgotten, so
		// the table holds only the kinds of the last window.
		if (nowMs - LastSweep_ >= WindowMs)
		{
			LastSweep_ = nowMs;
			for (auto it = Kinds_.begin (); it != Kinds_.end (); )
				if (nowMs - it->WindowStart_ >= WindowMs)
				{
					if (it->LeftOut_)
						result.Reports_ << Report (it.key (), it->LeftOut_);
					it = Kinds_.erase (it);
				}
				else
					++it;
		}

		const auto& kind = GetKind (message);
		auto& state = Kinds_ [kind];
		if (!state.Written_ && !state.LeftOut_)
			state.WindowStart_ = nowMs;
		else if (nowMs - state.WindowStart_ >= WindowMs)
		{
			if (state.LeftOut_)
				result.Reports_ << Report (kind, state.LeftOut_);
			state = { nowMs, 0, 0, {} };
		}

		// Warnings that differ in what they quote are not repeats of each other, but a flood
		// of them (a peer's texts quoted) is held back as well.
		const auto& repeatKey = GetRepeatKey (message);
		const auto repeats = state.WrittenRepeats_.value (repeatKey);
		if (state.Written_ < KindBurst && repeats < Burst)
		{
			++state.Written_;
			state.WrittenRepeats_ [repeatKey] = repeats + 1;
		}
		else
		{
			++state.LeftOut_;
			result.Write_ = false;
		}
		return result;
	}

	QList<QByteArray> WarningLimiter::Flush ()
	{
		QList<QByteArray> result;
		for (auto it = Kinds_.begin (); it != Kinds_.end (); ++it)
			if (it->LeftOut_)
			{
				result << Report (it.key (), it->LeftOut_);
				it->LeftOut_ = 0;
			}
		return result;
	}
}
