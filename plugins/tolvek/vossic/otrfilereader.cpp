/*
 * Opens a file for libotr after checking first its path and then the size of what was opened, and
 * tells a missing file from a refused one.
 */
#include "otrfilereader.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QString>
#include <QtDebug>
#include <util/util/settingsstorefile.h>

namespace Velnor::Tolvek::Vossic
{
	void FileCloser::operator() (std::FILE *file) const
	{
		std::fclose (file);
	}

	OtrFileOpening OpenOtrFile (const QString& path)
	{
		OtrFileOpening result;
		if (!Util::IsMissingOrRegularFile (path))
		{
			qWarning () << Q_FUNC_INFO << "refusing what is not a regular file" << path;
			result.Refused_ = true;
			return result;
		}

		// Not blocking even if a FIFO took the file's place since the check.
		const auto fd = ::open (QFile::encodeName (path).constData (), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		if (fd == -1)
		{
			// A missing file is no refusal, so a later save may create it.
			if (errno != ENOENT)
			{
				qWarning () << Q_FUNC_INFO << "cannot open" << path << std::strerror (errno);
				result.Refused_ = true;
			}
			return result;
		}

		struct stat st {};
		// Measured on the descriptor, so the size belongs to the file that is read: 524288 bytes
		// pass, 524289 do not.
		if (::fstat (fd, &st) || st.st_size > MaxOtrFileSize)
		{
			qWarning () << Q_FUNC_INFO << "refusing a file larger than" << MaxOtrFileSize << "bytes"
					<< path << st.st_size;
			::close (fd);
			result.Refused_ = true;
			return result;
		}

		// On success the stream owns the descriptor; it is closed by hand just on failure.
		result.File_.reset (::fdopen (fd, "r"));
		if (!result.File_)
		{
			qWarning () << Q_FUNC_INFO << "cannot open" << path << std::strerror (errno);
			::close (fd);
			result.Refused_ = true;
		}
		return result;
	}
}
