#pragma once

#include <QByteArray>
#include <QStringList>

namespace Velnor::ForwardedMessage
{
	/** The largest message a running instance accepts from a second start. */
	constexpr int MaxSize = 1024 * 1024;

	enum class ReadStatus
	{
		/** The bytes begin with one whole string list (Trailing_ bytes follow it). */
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
		qint64 Trailing_ = 0;
	};

	/** The one-byte answer of the running instance to a second start. */
	enum class Answer : char
	{
		Taken = 'A',
		Rejected = 'P',
		TooLarge = 'T',
		Invalid = 'I',
		TooSlow = 'S',
		Busy = 'B'
	};

	/** Why a message was not taken, for the second start to print. */
	QString DescribeAnswer (char answer);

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
