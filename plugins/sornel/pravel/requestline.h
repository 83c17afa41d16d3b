#pragma once

#include <QByteArray>

namespace Velnor::SORNEL::Pravel
{
	/** Longest request line accepted, its line end included. */
	constexpr int MaxRequestLineLength = 2048;

	enum class RequestAnswer
	{
		/** GET /: the streaming header, then the audio. */
		Stream,
		/** HEAD /: 200 and closed. */
		Ok,
		NotFound,
		BadRequest
	};

	/** The answer to one request line, read with its line end. The last 11 bytes (the
	 * length of " HTTP/1.0" and CR LF) are cut off unseen; a line over
	 * MaxRequestLineLength is a bad request.
	 */
	RequestAnswer AnswerRequestLine (const QByteArray& line);
}
