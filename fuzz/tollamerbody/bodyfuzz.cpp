/*
 * Reads fuzzer bytes as a session id, track, index and time, has MakeRequestBody encode them, and
 * aborts unless the decoded form matches. Input that ends early still runs, since QDataStream
 * gives zeros and empty strings for what it cannot read.
 */
#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <QDataStream>
#include <plugins/tollamer/protocol.h>
#include <plugins/tollamer/tracksubmission.h>
#include <tests/support/scrobbler/loopbackscrobblerservice.h>

using namespace Velnor;
using namespace Velnor::Tollamer;

// Whatever the texts, every field of a body decodes back, through the service's own
// decoder, to what was written.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	QDataStream in { QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)) };
	TrackSubmission submission;
	QString sessionId;
	qint32 index = 0;
	qint64 seconds = 0;
	in >> sessionId >> submission.Info_.Artist_ >> submission.Info_.Album_ >> submission.Info_.Title_
			>> submission.Info_.Length_ >> submission.Info_.TrackNumber_ >> index >> seconds;
	// The remainder keeps its sign, so the index lands in -3 to 1: 5 becomes 1 and gives "[1]"
	// names, -5 becomes -3 and gives bare ones.
	index = index % 3 - 1;
	// Bounds the time to about 3,170 years either side of 1970.
	submission.Timestamp_ = QDateTime::fromSecsSinceEpoch (seconds % 100'000'000'000LL);

	const auto& body = MakeRequestBody (sessionId, submission, index);
	const TestSupport::LoopbackScrobblerService::Post post { body, TestSupport::LoopbackScrobblerService::DecodeForm (body) };

	// Texts as the service sees them: valid UTF-16 round-trips; lone surrogates do not.
	const auto sent = [] (const QString& text) { return QString::fromUtf8 (text.toUtf8 ()); };
	const QString suffix = index < 0 ? "" : "[" + QString::number (index) + "]";
	if (!sessionId.isEmpty () && post.Value ("s") != sent (sessionId))
		abort ();
	if (post.Value ("a" + suffix) != sent (submission.Info_.Artist_) ||
			post.Value ("b" + suffix) != sent (submission.Info_.Album_) ||
			post.Value ("t" + suffix) != sent (submission.Info_.Title_) ||
			post.Value ("l" + suffix) != QString::number (submission.Info_.Length_) ||
			post.Value ("i" + suffix) != QString::number (submission.Timestamp_.toSecsSinceEpoch ()))
		abort ();
	if (post.Has ("n" + suffix) != (submission.Info_.TrackNumber_ != 0))
		abort ();
	// The count catches stray fields: five are expected, plus s with a session id and n with a
	// non-zero track number, so at most seven.
	if (post.Fields_.size () != (sessionId.isEmpty () ? 5 : 6) + (submission.Info_.TrackNumber_ ? 1 : 0))
		abort ();
	return 0;
}
