/*
 * Looks up which file is mapped at an address by reading the process's memory map. FindMappedFile
 * reads chunks and feeds them to a MapsScanner, which gathers lines in a fixed buffer and parses
 * each at its line break. The line whose range holds the address ends the scan, with or without a
 * path.
 */
#include "mapsscanner.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Velnor::Faltrane
{
	namespace
	{
		int HexDigit (char ch)
		{
			if (ch >= '0' && ch <= '9')
				return ch - '0';
			if (ch >= 'a' && ch <= 'f')
				return ch - 'a' + 10;
			if (ch >= 'A' && ch <= 'F')
				return ch - 'A' + 10;
			return -1;
		}

		// Reads a hexadecimal number up to the terminator; false on anything else.
		bool ReadHex (const char *line, size_t length, size_t& pos, char terminator, uintptr_t& value)
		{
			value = 0;
			size_t digits = 0;
			for (; pos < length; ++pos)
			{
				const auto digit = HexDigit (line [pos]);
				if (digit < 0)
					break;
				// More digits than the type holds would shift the upper ones out, so the line is
				// refused.
				if (++digits > sizeof (uintptr_t) * 2)
					return false;
				value = (value << 4) | static_cast<uintptr_t> (digit);
			}
			if (!digits || pos >= length || line [pos] != terminator)
				return false;
			// Steps over the terminator, so that the next call starts at the following number, as
			// for "start-end ".
			++pos;
			return true;
		}
	}

	MapsScanner::MapsScanner (uintptr_t address, char *out, size_t outSize)
	: Address_ { address }
	, Out_ { out }
	, OutSize_ { outSize }
	{
		if (OutSize_)
			Out_ [0] = 0;
	}

	void MapsScanner::Feed (const char *data, size_t size)
	{
		for (size_t i = 0; i < size && !Done_; ++i)
		{
			// Bytes beyond LineCapacity are dropped up to this line break, so a long line is
			// parsed by its beginning.
			if (data [i] == '\n')
			{
				ParseLine ();
				LineLength_ = 0;
			}
			else if (LineLength_ < LineCapacity)
				Line_ [LineLength_++] = data [i];
		}
	}

	void MapsScanner::Finish ()
	{
		if (!Done_ && LineLength_)
			ParseLine ();
		LineLength_ = 0;
	}

	bool MapsScanner::IsDone () const
	{
		return Done_;
	}

	void MapsScanner::ParseLine ()
	{
		// "start-end perms offset dev inode   path", the path optional.
		size_t pos = 0;
		uintptr_t start = 0;
		uintptr_t end = 0;
		if (!ReadHex (Line_, LineLength_, pos, '-', start) ||
				!ReadHex (Line_, LineLength_, pos, ' ', end))
			return;
		// The end is exclusive: 0x2000 belongs to 2000-3000, not to 1000-2000.
		if (Address_ < start || Address_ >= end)
			return;

		// Set before the path is looked at, as a mapping without a file is a final answer too.
		Done_ = true;

		// Perms, offset, device and inode, each followed by blanks.
		for (int field = 0; field < 4; ++field)
		{
			while (pos < LineLength_ && Line_ [pos] != ' ')
				++pos;
			while (pos < LineLength_ && Line_ [pos] == ' ')
				++pos;
		}

		if (pos >= LineLength_ || Line_ [pos] != '/' || !OutSize_)
			return;

		size_t length = 0;
		// Leaves one byte for the terminator.
		for (; pos < LineLength_ && length + 1 < OutSize_; ++pos)
			Out_ [length++] = Line_ [pos];
		Out_ [length] = 0;
	}

	void FindMappedFile (uintptr_t address, char *out, size_t outSize)
	{
		MapsScanner scanner { address, out, outSize };

		const int fd = open ("/proc/self/maps", O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			return;

		char chunk [4096];
		while (!scanner.IsDone ())
		{
			const auto count = read (fd, chunk, sizeof (chunk));
			// A read interrupted by a signal is repeated; other errors end the loop like the end
			// of the file.
			if (count < 0 && errno == EINTR)
				continue;
			if (count <= 0)
				break;
			scanner.Feed (chunk, static_cast<size_t> (count));
		}
		scanner.Finish ();
		close (fd);
	}
}
