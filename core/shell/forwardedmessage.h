#pragma once

#include <QByteArray>
#include <QStringList>

namespace Velnor::ForwardedMessage
{
	/** The largest message a running instance accepts from a second start. */
	constexpr int MaxSize = 1024 * 1024;

	enum class ReadStatus
	{
		/** The bytes hold one whole string list and nothing else. */
		Complete,

		/** The bytes are a valid beginning; more are needed. */
		Incomplete,

		/** The bytes can never become a valid message. */
		Invalid
	};

	struct ReadResult
	{
		ReadStatus Status_;
		QStringList Arguments_;
	};

	/** The message a second start sends: its arguments as a Qt 5.5 big-endian
	 * data stream of one string list.
	 */
	QByteArray Serialize (const QStringList& arguments);

	/** Reads the message from the bytes received so far.
	 *
	 * Counts and lengths are checked against the bytes present (and MaxSize) before
	 * anything is allocated.
	 */
	ReadResult Read (const QByteArray& data);
}
