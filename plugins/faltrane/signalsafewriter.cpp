/*
 * Builds text in a caller's buffer with plain loops, and encodes bytes as Base64. The Append
 * methods, for numbers too, end in AppendChar, which alone checks the space and moves the
 * terminator.
 */
#include "signalsafewriter.h"

namespace Velnor::Faltrane
{
	SignalSafeWriter::SignalSafeWriter (char *buffer, size_t size)
	: Buffer_ { buffer }
	, Size_ { size }
	{
		Buffer_ [0] = 0;
	}

	void SignalSafeWriter::Append (const char *text)
	{
		while (*text)
			AppendChar (*text++);
	}

	void SignalSafeWriter::Append (const char *text, size_t length)
	{
		for (size_t i = 0; i < length; ++i)
			AppendChar (text [i]);
	}

	void SignalSafeWriter::AppendChar (char ch)
	{
		// One byte stays reserved for the terminator: a size of 4 takes three characters.
		if (Length_ + 1 >= Size_)
		{
			Truncated_ = true;
			return;
		}
		Buffer_ [Length_++] = ch;
		Buffer_ [Length_] = 0;
	}

	void SignalSafeWriter::AppendHex (uint64_t value)
	{
		char digits [16];
		size_t count = 0;
		// The loop runs at least once, so zero gives "0". Digits come lowest first, 0x2a as "a"
		// then "2", and are written out backwards.
		do
		{
			digits [count++] = "0123456789abcdef" [value & 0xf];
			value >>= 4;
		}
		while (value);

		while (count)
			AppendChar (digits [--count]);
	}

	void SignalSafeWriter::AppendDecimal (int64_t value)
	{
		// The magnitude as unsigned, so that the smallest value has one too.
		uint64_t magnitude = static_cast<uint64_t> (value);
		if (value < 0)
		{
			AppendChar ('-');
			// Two's complement negation in unsigned arithmetic: the smallest value becomes
			// 9223372036854775808, which a signed negation could not hold.
			magnitude = ~magnitude + 1;
		}

		char digits [20];
		size_t count = 0;
		do
		{
			digits [count++] = static_cast<char> ('0' + magnitude % 10);
			magnitude /= 10;
		}
		while (magnitude);

		while (count)
			AppendChar (digits [--count]);
	}

	size_t SignalSafeWriter::Length () const
	{
		return Length_;
	}

	bool SignalSafeWriter::IsTruncated () const
	{
		return Truncated_;
	}

	size_t EncodeBase64 (const char *data, size_t length, char *out, size_t outSize)
	{
		const auto encoded = Base64Length (length);
		if (encoded + 1 > outSize)
		{
			if (outSize)
				out [0] = 0;
			return 0;
		}

		static const char alphabet [] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
		// As plain char, bytes from 0x80 on could be negative and spoil the upper bits of the
		// chunk.
		const auto bytes = reinterpret_cast<const unsigned char*> (data);
		size_t pos = 0;
		for (size_t i = 0; i < length; i += 3)
		{
			const auto left = length - i;
			const uint32_t chunk = (static_cast<uint32_t> (bytes [i]) << 16) |
					(left > 1 ? static_cast<uint32_t> (bytes [i + 1]) << 8 : 0) |
					(left > 2 ? static_cast<uint32_t> (bytes [i + 2]) : 0);
			out [pos++] = alphabet [(chunk >> 18) & 0x3f];
			out [pos++] = alphabet [(chunk >> 12) & 0x3f];
			// Missing bytes become padding: "a" gives "YQ==".
			out [pos++] = left > 1 ? alphabet [(chunk >> 6) & 0x3f] : '=';
			out [pos++] = left > 2 ? alphabet [chunk & 0x3f] : '=';
		}
		out [pos] = 0;
		return pos;
	}
}
