#pragma once

#include <cstddef>
#include <cstdint>

namespace Velnor::Faltrane
{
	/** Writes text into a fixed buffer without allocating, locking or calling into
	 * libc's formatting: usable in a signal handler.
	 *
	 * The text is always zero-terminated; what does not fit is cut off.
	 */
	class SignalSafeWriter
	{
		char *Buffer_;
		size_t Size_;
		size_t Length_ = 0;
		bool Truncated_ = false;
	public:
		/** The buffer must hold at least one byte. */
		SignalSafeWriter (char *buffer, size_t size);

		void Append (const char *text);
		void Append (const char *text, size_t length);
		void AppendChar (char ch);

		/** Lower-case hexadecimal without leading zeros ("0" for zero). */
		void AppendHex (uint64_t value);
		void AppendDecimal (int64_t value);

		size_t Length () const;
		bool IsTruncated () const;
	};

	/** The Base64 length (with padding) of a text of the given length. */
	constexpr size_t Base64Length (size_t length)
	{
		return (length + 2) / 3 * 4;
	}

	/** Encodes the bytes in standard Base64 with padding, zero-terminated.
	 *
	 * @return the encoded length, or 0 when the output (with its terminator)
	 * does not fit.
	 */
	size_t EncodeBase64 (const char *data, size_t length, char *out, size_t outSize);
}
