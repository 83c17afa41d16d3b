#pragma once

#include <memory>
#include <QByteArray>
#include <QList>
#include <QString>
#include "connection.h"
#include "requestparse.h"

namespace Velnor::Fennory
{
	/** Streams a file's bytes, with literal pieces between ranges, on a non-blocking socket.
	 *
	 * File bytes go by sendfile. It writes while the socket takes data and waits for writability when it does not;
	 * the socket is shut down when the transfer ends, on success or error.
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
	private:
		const Connection_ptr Conn_;
		const int Fd_;
		Pieces_t Pieces_;

		QByteArray Buf_;
		int BufPos_ = 0;
	public:
		/** Opens the file as a regular file only and starts sending; nothing happens if it
		 * cannot be opened.
		 */
		static void Start (const Connection_ptr&, const QString& path, const Pieces_t&);

		FileSender (Connection_ptr, int fd, Pieces_t);
		~FileSender ();
	private:
		void Pump ();
		void WaitWritable ();
	};
}
