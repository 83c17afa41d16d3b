/*
 * Serves a file as a read-only, seekable device whose size is fixed at construction. Each read
 * first compares the file's current size with that fixed one; a mismatch or a short read goes
 * through MarkChanged (), after which reads keep failing even if the size returns to the old
 * value.
 */
#include "filebodydevice.h"
#include <algorithm>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace Velnor::Util
{
	FileBodyDevice::FileBodyDevice (QFile *file, QObject *parent)
	: FileBodyDevice { file, file->size (), parent }
	{
	}

	FileBodyDevice::FileBodyDevice (QFile *file, qint64 size, QObject *parent)
	: QIODevice { parent }
	, File_ { file }
	, Size_ { size }
	{
		file->setParent (this);
		// Unbuffered makes reads reach readData () and its size check instead of being served from
		// QIODevice's own buffer.
		open (QIODevice::ReadOnly | QIODevice::Unbuffered);
	}

	bool FileBodyDevice::HasChanged () const
	{
		return Changed_;
	}

	QString FileBodyDevice::GetChangedText (const QString& path)
	{
		return QCoreApplication::translate ("Velnor::Util::FileBodyDevice",
				"%1 changed while it was being uploaded; the upload has been stopped.")
				.arg (QFileInfo { path }.fileName ());
	}

	bool FileBodyDevice::isSequential () const
	{
		return false;
	}

	qint64 FileBodyDevice::size () const
	{
		return Size_;
	}

	bool FileBodyDevice::seek (qint64 pos)
	{
		// Both positions must move together, because readData () continues from the file's
		// position.
		return pos <= Size_ && QIODevice::seek (pos) && File_->seek (pos);
	}

	qint64 FileBodyDevice::readData (char *data, qint64 maxSize)
	{
		if (Changed_)
			return -1;
		if (File_->size () != Size_)
			return MarkChanged ();

		// With a size of 10 and the position at 8, a request for 4 bytes is cut to 2; at 10 it
		// gives 0, the end.
		const auto wanted = std::min (maxSize, Size_ - File_->pos ());
		if (wanted <= 0)
			return 0;

		const auto read = File_->read (data, wanted);
		if (read < 0)
		{
			setErrorString (File_->errorString ());
			return -1;
		}
		// A regular file reads short only at its end: it has been cut since the check.
		if (read < wanted)
			return MarkChanged ();
		return read;
	}

	qint64 FileBodyDevice::writeData (const char*, qint64)
	{
		return -1;
	}

	qint64 FileBodyDevice::MarkChanged ()
	{
		Changed_ = true;
		setErrorString ("the file's size has changed");
		return -1;
	}
}
