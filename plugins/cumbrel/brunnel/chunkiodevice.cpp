/*
 * Reads an upload's file in chunks through a FileBodyDevice, which exists only between a
 * successful open and the next close. While there is none, reads fail, atEnd () is true and
 * HasChanged () is false.
 */
#include "chunkiodevice.h"
#include <QFile>
#include <util/sys/filebodydevice.h>

namespace Velnor::Cumbrel::Brunnel
{
	ChunkIODevice::ChunkIODevice (const QString& path, qint64 chunkSize, qint64 fileSize, QObject *parent)
	: QIODevice { parent }
	, Path_ { path }
	, ChunkSize_ { chunkSize }
	, FileSize_ { fileSize }
	{
	}

	bool ChunkIODevice::open (OpenMode mode)
	{
		close ();
		const auto file = new QFile { Path_ };
		if (!file->open (mode))
		{
			// Kept as a copy, since the QFile that holds the text is deleted next.
			OpenError_ = file->errorString ();
			delete file;
			return false;
		}
		File_ = new Util::FileBodyDevice { file, FileSize_, this };
		return true;
	}

	void ChunkIODevice::close ()
	{
		// This also drops what HasChanged () knew, so callers must ask it before closing.
		delete File_;
		File_ = nullptr;
	}

	bool ChunkIODevice::atEnd () const
	{
		return !File_ || File_->atEnd ();
	}

	QString ChunkIODevice::errorString () const
	{
		return File_ ? File_->errorString () : OpenError_;
	}

	bool ChunkIODevice::SeekTo (qint64 offset)
	{
		return File_ && File_->seek (offset);
	}

	QByteArray ChunkIODevice::GetNextChunk ()
	{
		return File_ ? File_->read (ChunkSize_) : QByteArray {};
	}

	bool ChunkIODevice::HasChanged () const
	{
		return File_ && File_->HasChanged ();
	}

	qint64 ChunkIODevice::readData (char *data, qint64 maxSize)
	{
		return File_ ? File_->read (data, maxSize) : -1;
	}

	qint64 ChunkIODevice::writeData (const char*, qint64)
	{
		return -1;
	}
}
