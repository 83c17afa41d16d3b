#pragma once

#include <QIODevice>
#include <QString>

namespace Velnor::Util
{
	class FileBodyDevice;
}

namespace Velnor::Cumbrel::Brunnel
{
	/** A file read a chunk at a time, as it was when its upload began: once the file's
	 * size differs from the size it had then, reads fail and HasChanged () is true.
	 * Open, close and reads go to the file itself.
	 */
	class ChunkIODevice : public QIODevice
	{
		const QString Path_;
		const qint64 ChunkSize_;
		const qint64 FileSize_;
		Util::FileBodyDevice *File_ = nullptr;
		QString OpenError_;
	public:
		/** fileSize is the file's size when its upload began. */
		ChunkIODevice (const QString& path, qint64 chunkSize, qint64 fileSize, QObject *parent = nullptr);

		bool open (OpenMode mode) override;
		void close () override;
		bool atEnd () const override;

		QString errorString () const;
		bool SeekTo (qint64 offset);
		/** Up to a chunk from the current position; empty at the end and after a failure. */
		QByteArray GetNextChunk ();
		/** Whether a read found the file of another size than when its upload began. */
		bool HasChanged () const;
	protected:
		qint64 readData (char *data, qint64 maxSize) override;
		qint64 writeData (const char *data, qint64 maxSize) override;
	};
}
