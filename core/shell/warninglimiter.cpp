#include "shell/warninglimiter.h"
#include <cctype>

namespace Velnor::DebugHandler
{
	QByteArray WarningLimiter::GetKind (const QByteArray& message)
	{
		QByteArray kind;
		kind.reserve (message.size ());
		for (int i = 0; i < message.size (); ++i)
		{
			const char ch = message.at (i);
			if (ch == '"')
			{
				// A quoted argument, with its escaped quotes.
				for (++i; i < message.size () && message.at (i) != '"'; ++i)
					if (message.at (i) == '\\')
						++i;
				kind += "\"\"";
			}
			else if (ch == '0' && i + 1 < message.size () && message.at (i + 1) == 'x')
			{
				for (i += 2; i < message.size () && std::isxdigit (static_cast<uchar> (message.at (i))); ++i)
					;
				--i;
				kind += '#';
			}
			else if (std::isdigit (static_cast<uchar> (ch)))
			{
				while (i + 1 < message.size () && std::isdigit (static_cast<uchar> (message.at (i + 1))))
					++i;
				kind += '#';
			}
			else
				kind += ch;
		}
		return kind;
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
			state = { nowMs, 0, 0 };
		}

		if (state.Written_ < Burst)
			++state.Written_;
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
