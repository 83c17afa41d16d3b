#pragma once

#include <cstdio>
#include <memory>
#include <QtGlobal>

class QString;

namespace Velnor::Tolvek::Vossic
{
	/** The largest file of the OTR directory that libotr is given to read: it reads a
	 * fingerprints file in more than quadratic time of its lines.
	 */
	constexpr qint64 MaxOtrFileSize = 512 * 1024;

	struct FileCloser
	{
		void operator() (std::FILE *file) const;
	};
	using File_ptr = std::unique_ptr<std::FILE, FileCloser>;

	/** A file of the OTR directory opened for libotr's readers. */
	struct OtrFileOpening
	{
		/** The open file, or null when there is nothing to read. */
		File_ptr File_;
		/** Something is at the path that was not opened: what is not a regular file, a
		 * file that cannot be opened or one larger than MaxOtrFileSize. It was refused
		 * with a warning, before libotr could block on it or take its time over it.
		 */
		bool Refused_ = false;
	};

	OtrFileOpening OpenOtrFile (const QString& path);
}
