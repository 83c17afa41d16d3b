#include "chunkiodevice.h"

namespace Velnor::Cumbrel::Brunnel
{
	ChunkIODevice::ChunkIODevice (const QString& path, qint64 chunkSize, QObject *parent)
	: QIODevice { parent }
	, File_ { path }
	, ChunkSize_ { chunkSize }
	{
	}

	bool ChunkIODevice::open (OpenMode mode)
	{
		return File_.open (mode);
	}

	void ChunkIODevice::close ()
	{
		File_.close ();
	}

	bool ChunkIODevice::atEnd () const
	{
		return File_.atEnd ();
	}

	QString ChunkIODevice::errorString () const
	{
		return File_.errorString ();
	}

	bool ChunkIODevice::SeekTo (qint64 offset)
	{
		return File_.seek (offset);
	}

	QByteArray ChunkIODevice::GetNextChunk ()
	{
		return File_.read (ChunkSize_);
	}

	qint64 ChunkIODevice::readData (char *data, qint64 maxSize)
	{
		return File_.read (data, maxSize);
	}

	qint64 ChunkIODevice::writeData (const char *data, qint64 maxSize)
	{
		return File_.write (data, maxSize);
	}
}
