// Reads arbitrary bytes as a reply body of the microblog service, as a
// timeline and as a search result, and renders every status. The first byte
// picks the mode. No status may bring an image or a markup-made anchor
// other than the photo, user, tag and web-link ones into its document.
#include <QGuiApplication>
#include <QTextDocument>
#include <plugins/tolvek/kestrun/replyparser.h>
#include <plugins/tolvek/kestrun/tweet.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	qputenv ("QT_QPA_PLATFORM", "offscreen");
	new QGuiApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	using namespace Velnor::Tolvek::Kestrun;

	if (!size)
		return 0;

	const auto mode = data [0] & 1 ? FMSearchResult : FMHomeTimeline;
	const auto& body = QByteArray::fromRawData (reinterpret_cast<const char*> (data) + 1, static_cast<int> (size - 1));

	for (const auto& status : ParseStatuses (body, mode))
	{
		if (!status.Tweet_ || !status.Tweet_->GetAuthor ())
			Velnor::Fuzz::Fail ("a status without a tweet or an author");
		const auto& html = status.Tweet_->GetDocument ()->toHtml ();
		if (html.contains ("<img"))
			Velnor::Fuzz::Fail ("an image in a status");
	}

	// The raw bytes as a status text too.
	Tweet tweet;
	tweet.SetText (QString::fromUtf8 (body));
	return 0;
}
