#include <cstdint>
#include <QByteArray>
#include <plugins/sornel/pravel/requestline.h>
#include "../fuzzsupport.h"

using namespace Velnor::SORNEL::Pravel;

// Answers the input's first line as a request line and checks what may start a stream or
// a 200: the last 11 bytes are cut unseen, so only the length and the start count.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	auto line = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	// The server reads up to the first line end.
	const auto end = line.indexOf ('\n');
	if (end >= 0)
		line.truncate (end + 1);
	const auto answer = AnswerRequestLine (line);

	if (line.size () > MaxRequestLineLength && answer != RequestAnswer::BadRequest)
		Velnor::Fuzz::Fail ("an over-long line was answered");
	if (answer == RequestAnswer::Stream && (line.size () != 16 || !line.startsWith ("GET /")))
		Velnor::Fuzz::Fail ("a stream for another line than GET /");
	if (answer == RequestAnswer::Ok && (line.size () != 17 || !line.startsWith ("HEAD /")))
		Velnor::Fuzz::Fail ("a 200 for another line than HEAD /");
	if (line.size () < 11 && answer != RequestAnswer::BadRequest)
		Velnor::Fuzz::Fail ("a short line was answered");
	return 0;
}
