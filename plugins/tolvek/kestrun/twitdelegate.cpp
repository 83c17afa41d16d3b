/*
 * Paints statuses as list rows and turns mouse events on their links into actions. Painting,
 * sizing and hit-testing all work on the document held by the status itself, so the layout made
 * while painting is the one that later decides which link lies under the mouse. A click runs from
 * editorEvent through HandleClick, which finds the anchor, marks its address as visited and
 * carries out what ResolveLink decides. Photos take one more step: the network reply comes back
 * later in showImage.
 */
#include "twitdelegate.h"
#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/gui/showpixmaplabel.h>
#include <util/xpc/util.h>
#include "core.h"
#include "plugin.h"
#include "tweet.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		// Gives null when the row carries no status under UserRole; each caller has to test for
		// that before using the result.
		Tweet_ptr GetTweet (const QModelIndex& index)
		{
			const auto& var = index.data (Qt::UserRole);
			if (!var.canConvert<Tweet_ptr> ())
				return {};
			return var.value<Tweet_ptr> ();
		}

		// Where the status text is painted within the row.
		QPoint TextOrigin (const QRect& rect)
		{
			// Painting and AnchorAt must share this offset, or links would react beside their
			// text. For a row at (0, 100) the text starts at (55, 105), so a click at (75, 110) is
			// point (20, 5) of the document.
			return { rect.left () + 55, rect.top () + 5 };
		}
	}

	TwitDelegate::TwitDelegate (QWidget *parent, Plugin *plugin)
	: QStyledItemDelegate { parent }
	, Plugin_ { plugin }
	, ParentWidget_ { parent }
	{
	}

	void TwitDelegate::paint (QPainter *painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
	{
		const auto& rect = option.rect;
		const auto& palette = option.palette;
		const bool selected = option.state & QStyle::State_Selected;

		const QPen linePen { palette.color (selected ? QPalette::Mid : QPalette::AlternateBase), 1, Qt::SolidLine };
		const QPen textPen { palette.color (selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::SolidLine };
		const QBrush background { palette.color (selected ? QPalette::Highlight : QPalette::Base) };

		// Saved here and restored on both ways out, so that the row's brush, font and hints do not
		// reach the next row.
		painter->save ();
		painter->setBrush (background);
		// No pen for the fill; the border is drawn afterwards as four separate lines in its own
		// colour.
		painter->setPen (Qt::NoPen);
		painter->drawRect (rect);
		painter->setPen (linePen);
		painter->drawLine (rect.topLeft (), rect.topRight ());
		painter->drawLine (rect.topRight (), rect.bottomRight ());
		painter->drawLine (rect.bottomLeft (), rect.bottomRight ());
		painter->drawLine (rect.topLeft (), rect.bottomLeft ());
		painter->setPen (textPen);

		QFont mainFont;
		mainFont.setFamily (mainFont.defaultFamily ());

		const auto& twit = GetTweet (index);
		if (!twit)
		{
			qDebug () << Q_FUNC_INFO << "Can't recieve twit";
			painter->restore ();
			return;
		}

		const auto& author = twit->GetAuthor ()->GetUsername ();
		const auto& time = twit->GetDateTime ().toString (Qt::TextDate);
		const auto doc = twit->GetDocument ();
		painter->setRenderHint (QPainter::Antialiasing);
		painter->setRenderHint (QPainter::SmoothPixmapTransform);

		const auto& decoration = index.data (Qt::DecorationRole);
		// A missing or unsuitable decoration gives a null icon, and the row is then drawn without
		// an avatar.
		const QIcon icon { decoration.canConvert<QPixmap> () ? decoration.value<QPixmap> () : QPixmap {} };
		if (!icon.isNull ())
		{
			QRect iconRect { QPoint { rect.left () + 5, rect.top () + 10 }, QPoint { rect.right () - 10, rect.bottom () - 10 } };
			// Both sides are set as soon as one exceeds 48, so a wide, low row still gets a
			// square. In a row of the minimum height 58 the avatar starts at 10 and just fits, as
			// 10 + 48 = 58.
			if (iconRect.width () > 48 || iconRect.height () > 48)
				iconRect.setSize ({ 48, 48 });
			icon.paint (painter, iconRect, Qt::AlignLeft | Qt::AlignVCenter, QIcon::Normal, QIcon::Off);
		}

		const QRect textRect { TextOrigin (rect), QPoint { rect.right () - 5, rect.bottom () - 5 } };
		painter->setFont (mainFont);
		// Wraps the text to the row. The width stays in the document, so sizeHint and AnchorAt
		// work with the wrapping last set here.
		doc->setTextWidth (textRect.width ());
		// The document draws from its own origin, so the painter is moved there, and moved back
		// before the name and time are drawn in row coordinates.
		painter->save ();
		QAbstractTextDocumentLayout::PaintContext context;
		// The layout takes its text colour from this palette and not from the painter, so the
		// pen's colour is passed on to keep selected rows readable.
		context.palette.setColor (QPalette::Text, painter->pen ().color ());
		painter->translate (TextOrigin (rect));
		doc->documentLayout ()->draw (painter, context);
		painter->restore ();

		const auto& metrics = painter->fontMetrics ();
		const QRect nameRect { rect.left () + 60, rect.bottom () - metrics.height () - 8,
				metrics.horizontalAdvance (author), 20 + mainFont.pixelSize () };
		painter->drawText (nameRect, Qt::AlignLeft, author);

		const QRect timeArea { TextOrigin (rect), QPoint { rect.right () - 10, rect.bottom () - 5 } };
		// Set back by the width of the text so that it ends 10 pixels before the right edge: with
		// the edge at 299 and a text 120 wide it starts at 169.
		const QRect timeRect { rect.right () - 10 - metrics.horizontalAdvance (time), rect.bottom () - 5 - metrics.height (),
				timeArea.width (), timeArea.height () };
		painter->drawText (timeRect, Qt::AlignLeft, time);

		painter->restore ();
		painter->setPen (linePen);
	}

	QSize TwitDelegate::sizeHint (const QStyleOptionViewItem& option, const QModelIndex& index) const
	{
		const auto width = QStyledItemDelegate::sizeHint (option, index).width ();
		const auto& twit = GetTweet (index);
		if (!twit)
			return { width, MinimumHeight };

		// The text height plus one line for the name and time, and 15 for margins. With a font
		// height of 16, a document of 40 gives 71, while one of 20 gives 51 and is raised to 58.
		const auto height = qRound (QFontMetrics { option.font }.height () +
				twit->GetDocument ()->documentLayout ()->documentSize ().height () + 15);
		return { width, std::max (height, MinimumHeight) };
	}

	// The result is the link's href, or empty when the row has no status or the point is not on a
	// link.
	QString TwitDelegate::AnchorAt (const QStyleOptionViewItem& option, const QModelIndex& index, const QPointF& pos) const
	{
		const auto& twit = GetTweet (index);
		if (!twit)
			return {};
		const auto& point = pos.toPoint () - TextOrigin (option.rect);
		return twit->GetDocument ()->documentLayout ()->anchorAt (point);
	}

	bool TwitDelegate::editorEvent (QEvent *event, QAbstractItemModel *model,
			const QStyleOptionViewItem& option, const QModelIndex& index)
	{
		switch (event->type ())
		{
		case QEvent::MouseButtonRelease:
			HandleClick (option, index, static_cast<QMouseEvent*> (event));
			break;
		case QEvent::MouseMove:
			if (ParentWidget_ && GetTweet (index))
			{
				const auto& anchor = AnchorAt (option, index, static_cast<QMouseEvent*> (event)->localPos ());
				if (anchor.isEmpty ())
					ParentWidget_->unsetCursor ();
				else
					ParentWidget_->setCursor (Qt::PointingHandCursor);
			}
			break;
		default:
			break;
		}
		// Calls past QStyledItemDelegate on purpose of its check-box handling, which therefore
		// does not run for these rows.
		return QAbstractItemDelegate::editorEvent (event, model, option, index);
	}

	bool TwitDelegate::IsDispatchable (const QUrl& url)
	{
		const auto& scheme = url.scheme ().toLower ();
		// The host test turns away addresses such as "http:/path", which have the right scheme but
		// lead nowhere.
		return url.isValid () && (scheme == "http" || scheme == "https") && !url.host ().isEmpty ();
	}

	QString TwitDelegate::GetLinkAddress (const QString& anchor)
	{
		const auto httpPos = anchor.indexOf ("http");
		return httpPos >= 0 ? anchor.mid (httpPos) : anchor;
	}

	LinkAction TwitDelegate::ResolveLink (const QString& anchor, bool inlinePhoto)
	{
		const QString twitterPrefix { "twitter://" };
		// These prefixes must match the ones RenderHtml writes. The "@" belongs to the user
		// prefix, so "@ann" yields "ann", whereas a search keeps its "#".
		const QString userPrefix { "twitter://user/@" };
		const QString searchPrefix { "twitter://search/" };
		const QString photoPrefix { "twitter://media/photo/" };

		const QUrl url { GetLinkAddress (anchor), QUrl::TolerantMode };
		// Shared by plain and photo links, so that neither can yield an address that
		// IsDispatchable refuses.
		const auto external = [&url] (LinkAction::Kind kind)
		{
			if (IsDispatchable (url))
				return LinkAction { kind, url, {} };
			qWarning () << Q_FUNC_INFO << "ignoring an address that is not http or https:" << url.toDisplayString ();
			return LinkAction {};
		};

		if (!anchor.startsWith (twitterPrefix))
			return external (LinkAction::Kind::HandToCore);
		if (anchor.startsWith (userPrefix))
			return { LinkAction::Kind::OpenUser, {}, anchor.mid (userPrefix.size ()) };
		if (anchor.startsWith (searchPrefix))
			return { LinkAction::Kind::OpenSearch, {}, anchor.mid (searchPrefix.size ()) };
		if (anchor.startsWith (photoPrefix))
			return external (inlinePhoto ? LinkAction::Kind::ShowPhoto : LinkAction::Kind::HandToCore);
		return {};
	}

	void TwitDelegate::HandleClick (const QStyleOptionViewItem& option, const QModelIndex& index, const QMouseEvent *event)
	{
		const auto& twit = GetTweet (index);
		if (!twit || !ParentWidget_)
			return;
		const auto& anchor = AnchorAt (option, index, event->localPos ());
		if (anchor.isEmpty ())
			return;

		// The first occurrence of the address in the text is marked as visited.
		const auto& address = GetLinkAddress (anchor);
		const auto doc = twit->GetDocument ();
		const auto& found = doc->find (address, 0);
		if (!found.isNull ())
		{
			auto format = found.charFormat ();
			format.setUnderlineStyle (QTextCharFormat::DotLine);
			format.setForeground (QBrush { Qt::darkBlue });
			// The cursor above is const; the same search from the start gives one that can change
			// the format.
			auto again = doc->find (address, 0);
			again.mergeCharFormat (format);
		}

		// The setting is read at each click, so a change applies from the next click on.
		const auto& action = ResolveLink (anchor,
				XmlSettingsManager::Instance ().Property ("inline_photo", true).toBool ());
		const auto& proxy = Core::Instance ().GetProxy ();
		switch (action.Kind_)
		{
		case LinkAction::Kind::None:
			break;
		case LinkAction::Kind::HandToCore:
			if (proxy)
				proxy->GetEntityManager ()->HandleEntity (Util::MakeEntity (action.Url_, {},
							TaskParameters { UserAction | HandleOnly }, {}),
						nullptr);
			break;
		case LinkAction::Kind::OpenUser:
		{
			KQOAuthParameters params;
			params.insert ("screen_name", action.Text_);
			Plugin_->OpenTimeline (Plugin_->UserTC_, tr ("User %1").arg (action.Text_), FMUserTimeline, params);
			break;
		}
		case LinkAction::Kind::OpenSearch:
		{
			KQOAuthParameters params;
			params.insert ("q", action.Text_);
			Plugin_->OpenTimeline (Plugin_->SearchTC_, tr ("Search %1").arg (action.Text_), FMSearchResult, params);
			break;
		}
		case LinkAction::Kind::ShowPhoto:
			// Without a proxy or network manager the click does nothing. The reply is released in
			// showImage.
			if (const auto nam = proxy ? proxy->GetNetworkAccessManager () : nullptr)
				connect (nam->get (QNetworkRequest { action.Url_ }),
						&QNetworkReply::finished,
						this,
						&TwitDelegate::showImage);
			break;
		}
	}

	void TwitDelegate::showImage ()
	{
		// Works only when called through a signal, since the reply is taken from the sender.
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& data = reply->readAll ();
		// Released before the data is decoded, so that the early returns below do not leak it; the
		// bytes were already copied out.
		reply->deleteLater ();

		QPixmap pixmap;
		if (!pixmap.loadFromData (data))
			return;

		const auto widget = qobject_cast<QWidget*> (parent ());
		if (!widget)
			return;
		// Centred on the list as the screen shows it.
		const auto& pos = widget->mapToGlobal (widget->rect ().center ()) -
				QPoint { pixmap.width () / 2, pixmap.height () / 2 };
		// The position is the top left corner: a 200 by 100 picture centred on (500, 400) goes to
		// (400, 350).
		Util::ShowPixmapLabel (pixmap, pos);
	}
}
