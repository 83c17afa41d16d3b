#pragma once

#include <QFile>
#include <QIODevice>

namespace Velnor::Cumbrel::Brunnel
{
	/** A file read a chunk at a time. Open, close and reads go to the file itself. */
	class ChunkIODevice : public QIODevice
	{
		QFile File_;
		const qint64 ChunkSize_;
	public:
		ChunkIODevice (const QString& path, qint64 chunkSize, QObject *parent = nullptr);

		bool open (OpenMode mode) override;
		void close () override;
		bool atEnd () const override;

		QString errorString () const;
		bool SeekTo (qint64 offset);
		/** Up to a chunk from the current position; empty at the end. */
		QByteArray GetNextChunk ();
	protected:
		qint64 readData (char *data, qint64 maxSize) override;
		qint64 writeData (const char *data, qint64 maxSize) override;
	};
}
