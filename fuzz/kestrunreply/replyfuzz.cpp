// Reads arbitrary bytes as a reply body of the microblog service, as a
// timeline and as a search result, and renders every status. The first byte
// picks the mode. No status may bring an image or a markup-made anchor
// other than the photo, user, tag and web-link ones into its document.
// The statuses then go the way of a timeline tab: merged into the list
// (twice: the second time adds nothing), drawn by the list delegate, and every
// link resolved as a click would; a link may leave the plug-in only as http(s).
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSet>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextDocument>
#include <plugins/tolvek/kestrun/replyparser.h>
#include <plugins/tolvek/kestrun/timelinemerge.h>
#include <plugins/tolvek/kestrun/tweet.h>
#include <plugins/tolvek/kestrun/twitdelegate.h>
#include "../fuzzsupport.h"

namespace
{
	using namespace Velnor::Tolvek::Kestrun;

	QStringList Anchors (QTextDocument *doc)
	{
		QStringList result;
		for (auto block = doc->begin (); block != doc->end (); block = block.next ())
			for (auto it = block.begin (); !it.atEnd (); ++it)
			{
				const auto& href = it.fragment ().charFormat ().anchorHref ();
				if (!href.isEmpty ())
					result << href;
			}
		return result;
	}

	void CheckLinks (const Tweet_ptr& tweet)
	{
		for (const auto& anchor : Anchors (tweet->GetDocument ()))
			for (const bool inlinePhoto : { true, false })
			{
				const auto& action = TwitDelegate::ResolveLink (anchor, inlinePhoto);
				const bool leaves = action.Kind_ == LinkAction::Kind::HandToCore ||
						action.Kind_ == LinkAction::Kind::ShowPhoto;
				if (leaves && !TwitDelegate::IsDispatchable (action.Url_))
					Velnor::Fuzz::Fail ("a link leaves the plug-in with another scheme than http(s)");
			}
	}

	void Draw (const QList<Tweet_ptr>& tweets)
	{
		static QListWidget list;
		static TwitDelegate delegate { &list, nullptr };
		QStandardItemModel model;
		for (const auto& tweet : tweets)
		{
			const auto item = new QStandardItem;
			item->setData (QVariant::fromValue (tweet), Qt::UserRole);
			model.appendRow (item);
		}

		QImage image { 320, 80, QImage::Format_RGB32 };
		QStyleOptionViewItem option;
		option.rect = image.rect ();
		for (int row = 0; row < model.rowCount () && row < 8; ++row)
		{
			QPainter painter { &image };
			delegate.paint (&painter, option, model.index (row, 0));
			if (delegate.sizeHint (option, model.index (row, 0)).height () < TwitDelegate::MinimumHeight)
				Velnor::Fuzz::Fail ("a row lower than the least height");
		}
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	qputenv ("QT_QPA_PLATFORM", "offscreen");
	new QApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	if (!size)
		return 0;

	const auto mode = data [0] & 1 ? FMSearchResult : FMHomeTimeline;
	const auto& body = QByteArray::fromRawData (reinterpret_cast<const char*> (data) + 1, static_cast<int> (size - 1));

	QList<Tweet_ptr> tweets;
	for (const auto& status : ParseStatuses (body, mode))
	{
		if (!status.Tweet_ || !status.Tweet_->GetAuthor ())
			Velnor::Fuzz::Fail ("a status without a tweet or an author");
		const auto& html = status.Tweet_->GetDocument ()->toHtml ();
		if (html.contains ("<img"))
			Velnor::Fuzz::Fail ("an image in a status");
		CheckLinks (status.Tweet_);
		tweets << status.Tweet_;
	}

	// A first batch is taken whole; the same batch again adds nothing.
	QList<Tweet_ptr> screen;
	const auto& first = MergeBatch (screen, tweets);
	if (first.Older_ || first.Added_.size () != tweets.size () || screen.size () != tweets.size ())
		Velnor::Fuzz::Fail ("a first batch not taken whole");
	const auto& again = MergeBatch (screen, tweets);
	if (!again.Added_.isEmpty ())
		Velnor::Fuzz::Fail ("a repeated batch announced statuses");
	QSet<qulonglong> ids;
	for (const auto& tweet : tweets)
		ids << tweet->GetId ();
	if (ids.size () == tweets.size () && screen.size () != tweets.size ())
		Velnor::Fuzz::Fail ("a repeated batch changed the list");
	Draw (tweets);

	// The raw bytes as a status text too.
	const auto tweet = std::make_shared<Tweet> ();
	tweet->SetText (QString::fromUtf8 (body));
	CheckLinks (tweet);
	Draw ({ tweet });
	return 0;
}
