/*
 * Serves a fixed byte array through QIODevice's sequential interface, open from construction on,
 * with Offset_ marking how far it has been read.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <QByteArray>
#include <QIODevice>

namespace Velnor::TestSupport
{
	// A read-only sequential device that has the whole data at hand, like a socket's buffer.
	class SequentialReader : public QIODevice
	{
		const QByteArray Data_;
		qint64 Offset_ = 0;
	public:
		explicit SequentialReader (const QByteArray& data)
		: Data_ { data }
		{
			open (QIODevice::ReadOnly);
		}

		bool isSequential () const override
		{
			return true;
		}

		qint64 bytesAvailable () const override
		{
			// The base class counts bytes already in QIODevice's own buffer: of 10 bytes with 4
			// fetched and 1 consumed, 6 + 3 remain.
			return Data_.size () - Offset_ + QIODevice::bytesAvailable ();
		}
	protected:
		qint64 readData (char *data, qint64 max) override
		{
			const auto count = std::min (max, Data_.size () - Offset_);
			std::memcpy (data, Data_.constData () + Offset_, count);
			Offset_ += count;
			return count;
		}

		qint64 writeData (const char*, qint64) override
		{
			return -1;
		}
	};
}
