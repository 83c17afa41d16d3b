/*
 * Encodes a list of arguments for the socket and decodes it again by hand, from a buffer that may
 * hold just the first part of a message. Read keeps nothing between calls: it is given all bytes
 * received so far and parses them from the start each time.
 */
#include "shell/forwardedmessage.h"
#include <QDataStream>
#include <QtEndian>

namespace Velnor::ForwardedMessage
{
	QByteArray Serialize (const QStringList& arguments)
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		// Version and byte order are pinned because Read parses the layout itself: a 32-bit count,
		// then for each string a 32-bit byte length and its UTF-16 units.
		out.setVersion (QDataStream::Qt_5_5);
		out.setByteOrder (QDataStream::BigEndian);
		out << arguments;
		return result;
	}

	ReadResult Read (const QByteArray& data)
	{
		if (data.size () > MaxSize)
			return { ReadStatus::Invalid, {} };

		const auto begin = reinterpret_cast<const uchar*> (data.constData ());
		const qint64 size = data.size ();
		qint64 pos = 0;

		if (size < 4)
			return { ReadStatus::Incomplete, {} };

		// With MaxSize at 1048576 the largest count that passes below is 262143, and the 64-bit
		// product cannot overflow.
		const auto count = qFromBigEndian<qint32> (begin);
		pos += 4;

		// Every string takes at least its four length bytes.
		if (count < 0 || static_cast<qint64> (count) * 4 > MaxSize - 4)
			return { ReadStatus::Invalid, {} };

		QStringList result;
		for (qint32 i = 0; i < count; ++i)
		{
			if (size - pos < 4)
				return { ReadStatus::Incomplete, {} };

			const auto length = qFromBigEndian<quint32> (begin + pos);
			pos += 4;

			// QDataStream marks a null string with this length, and no characters follow it.
			if (length == 0xFFFFFFFFu)
			{
				result << QString {};
				continue;
			}

			// The length counts bytes, two for each UTF-16 unit, so an odd one is never valid;
			// "ab" arrives with length 4.
			if (length % 2 || length > static_cast<quint32> (MaxSize))
				return { ReadStatus::Invalid, {} };
			if (size - pos < static_cast<qint64> (length))
				return { ReadStatus::Incomplete, {} };

			QString string { static_cast<int> (length / 2), Qt::Uninitialized };
			const auto chars = string.data ();
			for (quint32 c = 0; c < length / 2; ++c)
				chars [c] = QChar { qFromBigEndian<quint16> (begin + pos + c * 2) };
			pos += length;

			result << string;
		}

		return { ReadStatus::Complete, result, size - pos };
	}

	QString DescribeAnswer (char answer)
	{
		switch (static_cast<Answer> (answer))
		{
		case Answer::Taken:
			return "taken";
		case Answer::Rejected:
			return "the running instance could not parse the command line";
		case Answer::TooLarge:
			return QString { "the command line is longer than the running instance takes (%1 bytes)" }.arg (MaxSize);
		case Answer::Invalid:
			return "the running instance could not read the command line";
		case Answer::TooSlow:
			return "the command line did not arrive in time";
		case Answer::Busy:
			return "the running instance is busy with too many second starts";
		}
		// Reached for a byte that matches no enumerator, such as 0.
		return "the running instance gave no answer";
	}
}
