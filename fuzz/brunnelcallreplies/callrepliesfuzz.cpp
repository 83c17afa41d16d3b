// Reads a reply body of the Dropbox REST API as the handlers of the chunked upload, the
// link and the account-information calls do. An error is never taken for a step or the
// end of an upload, a step always names its upload and goes on from where the bytes sent
// ended, and the user ID read (which goes into
// Public links) is text that an address keeps as it is.
#include <QCoreApplication>
#include <util/util/json.h>
#include <plugins/cumbrel/brunnel/drivemanager.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	using Velnor::Cumbrel::Brunnel::DriveManager;

	const auto& document = Velnor::Util::ParseJson (QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)));
	if (document.isNull ())
		return 0;
	const auto& reply = document.toVariant ();
	const auto& map = reply.toMap ();

	// The reply to the second chunk; a step goes on only from where that chunk ended.
	const quint64 sentFrom = DriveManager::ChunkSize;
	const quint64 sentTo = 2 * DriveManager::ChunkSize;
	const auto& chunk = DriveManager::ReadChunkReply (reply, sentFrom, sentTo);
	switch (chunk.Kind_)
	{
	case DriveManager::ChunkReply::Kind::Error:
		VELNOR_FUZZ_CHECK (map.contains ("error") && !chunk.Error_.isNull ());
		break;
	case DriveManager::ChunkReply::Kind::Next:
		VELNOR_FUZZ_CHECK (!map.contains ("error") && map.contains ("offset") && !chunk.UploadId_.isEmpty ());
		VELNOR_FUZZ_CHECK (chunk.Offset_ == sentTo);
		break;
	case DriveManager::ChunkReply::Kind::BadOffset:
		VELNOR_FUZZ_CHECK (!map.contains ("error") && map.contains ("offset") && chunk.Offset_ != sentTo);
		break;
	case DriveManager::ChunkReply::Kind::Done:
		VELNOR_FUZZ_CHECK (!map.contains ("error") && !map.contains ("offset") && map.contains ("path"));
		break;
	case DriveManager::ChunkReply::Kind::Unknown:
		VELNOR_FUZZ_CHECK (!map.contains ("error"));
		break;
	}

	// The commit sends nothing: its reply never asks for more.
	VELNOR_FUZZ_CHECK (DriveManager::ReadChunkReply (reply, sentTo, sentTo).Kind_ != DriveManager::ChunkReply::Kind::Next);

	const auto& link = DriveManager::ReadSharedLink (reply);
	if (!map.contains ("url"))
		VELNOR_FUZZ_CHECK (link.Url_.isEmpty ());
	// A link is a web address or nothing.
	VELNOR_FUZZ_CHECK (link.Url_.isEmpty () || ((link.Url_.scheme () == "https" || link.Url_.scheme () == "http") &&
			!link.Url_.host ().isEmpty ()));

	const auto& uid = DriveManager::ReadUserId (reply);
	VELNOR_FUZZ_CHECK (!uid.isNull ());

	// The Public link's path: refused with a dot segment, else kept whole, "?" and "#" too.
	const auto& path = "/u/" + uid + "/a.pdf";
	if (!DriveManager::HasDotSegment (path) && QString::fromUtf8 (path.toUtf8 ()) == path)
	{
		const auto& url = DriveManager::MakeUrl (QUrl { "https://127.0.0.1:1" }, path, {});
		VELNOR_FUZZ_CHECK (url.isValid () && url.path (QUrl::FullyDecoded) == path);
		VELNOR_FUZZ_CHECK (!url.hasQuery () && !url.hasFragment ());
	}
	return 0;
}
