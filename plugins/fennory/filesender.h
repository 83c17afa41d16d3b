#pragma once

#include <memory>
#include <QByteArray>
#include <QList>
#include "connection.h"
#include "requestparse.h"

namespace Velnor::Fennory
{
	/** Writes one answer on its connection's non-blocking socket: literal pieces (the head,
	 * a page, the parts of a multipart body) and byte ranges of an open file.
	 *
	 * Literal pieces and small ranges are gathered into one buffer, so a short answer leaves
	 * in one write and, with the connection's close, in one segment; larger ranges go by
	 * sendfile. It writes while the socket takes data and waits for writability when it
	 * does not; the connection is closed when the answer ends, on success or error.
	 */
	class FileSender : public std::enable_shared_from_this<FileSender>
	{
	public:
		/** A literal piece when its text is not empty, else the file's bytes of the range. */
		struct Piece
		{
			QByteArray Literal_;
			Range_t Range_;
		};
		using Pieces_t = QList<Piece>;

		/** The most bytes of one call of sendfile. */
		static constexpr qint64 ChunkSize = 64 * 1024 * 1024;
		/** Ranges up to this size are read into the write buffer. */
		static constexpr qint64 GatherSize = 16 * 1024;
	private:
		const Connection_ptr Conn_;
		const int Fd_;
		Pieces_t Pieces_;
		int Next_ = 0;

		QByteArray Buf_;
		int BufPos_ = 0;
		bool HeadSent_ = false;
	public:
		/** Sends the pieces; the file descriptor, -1 for none, is owned from now on. */
		static void Start (const Connection_ptr&, int fd, Pieces_t);

		FileSender (Connection_ptr, int fd, Pieces_t);
		~FileSender ();

		FileSender (const FileSender&) = delete;
		FileSender& operator= (const FileSender&) = delete;
	private:
		void Pump ();
		/** Moves literal pieces and small ranges into the buffer; false if the file ended early. */
		bool Gather ();
	};
}
