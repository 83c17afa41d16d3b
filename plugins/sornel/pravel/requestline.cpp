/*
 * Maps one request line to an answer by its method and path.
 */
#include "requestline.h"

namespace Velnor::SORNEL::Pravel
{
	RequestAnswer AnswerRequestLine (const QByteArray& line)
	{
		if (line.size () > MaxRequestLineLength)
			return RequestAnswer::BadRequest;

		// "GET / HTTP/1.0" with CR LF is 16 bytes, so 5 remain: "GET /".
		const auto& request = line.left (line.size () - 11);
		if (request.startsWith ("HEAD "))
			return request.mid (5) == "/" ? RequestAnswer::Ok : RequestAnswer::NotFound;
		if (request.startsWith ("GET "))
			return request.mid (4) == "/" ? RequestAnswer::Stream : RequestAnswer::NotFound;
		return RequestAnswer::BadRequest;
	}
}
