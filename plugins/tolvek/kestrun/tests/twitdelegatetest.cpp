// The status list delegate: painting into an image, row heights, the cursor over links,
// and what a click on each kind of link does.
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <plugins/tolvek/kestrun/recoverdata.h>
#include <plugins/tolvek/kestrun/replyparser.h>
#include <plugins/tolvek/kestrun/twitdelegate.h>
#include <plugins/tolvek/kestrun/twitterpage.h>
#include <plugins/tolvek/kestrun/xmlsettingsmanager.h>
#include <tests/support/core/fakeentitymanager.h>
#include "kestruntestkit.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;
using namespace Velnor::Tolvek::Kestrun::Test;

namespace
{
	// All these colours differ from each other and from the white the image starts with, so the
	// colour of a pixel tells which palette role painted it.
	const QColor Highlight { 200, 0, 0 };
	const QColor Mid { 0, 160, 0 };
	const QColor HighlightedText { 0, 0, 220 };
	const QColor Base { 250, 250, 250 };
	const QColor AlternateBase { 230, 210, 0 };
	const QColor Text { 10, 10, 10 };
	const QColor Avatar { 255, 0, 255 };

	QPalette MakePalette ()
	{
		QPalette palette;
		palette.setColor (QPalette::Highlight, Highlight);
		palette.setColor (QPalette::Mid, Mid);
		palette.setColor (QPalette::HighlightedText, HighlightedText);
		palette.setColor (QPalette::Base, Base);
		palette.setColor (QPalette::AlternateBase, AlternateBase);
		palette.setColor (QPalette::Text, Text);
		return palette;
	}

	QPixmap AvatarPixmap ()
	{
		QPixmap pixmap { 64, 64 };
		pixmap.fill (Avatar);
		return pixmap;
	}

	// The text may be plain, with names and tags that SetText () turns into anchors, or ready
	// markup with an anchor in it. A new status already has an author, so the name can be set at
	// once.
	Tweet_ptr MakeTweet (const QString& html, const QString& author = "alice")
	{
		const auto tweet = std::make_shared<Tweet> ();
		tweet->SetText (html);
		tweet->GetAuthor ()->SetUsername (author);
		tweet->SetId (7);
		tweet->SetDateTime (QDateTime { QDate { 2015, 1, 5 }, QTime { 10, 20, 30 } });
		return tweet;
	}

	// Grows a rectangle over the pixels of exactly this colour; it stays empty when there are
	// none. Pixels at (5, 10) and (52, 57) alone give a box of 48 by 48 at (5, 10). Blended pixels
	// at the edges of letters don't count.
	QRect ColourBox (const QImage& image, const QColor& colour)
	{
		QRect box;
		for (int y = 0; y < image.height (); ++y)
			for (int x = 0; x < image.width (); ++x)
				if (image.pixelColor (x, y) == colour)
					box |= QRect { x, y, 1, 1 };
		return box;
	}
}

// Each test and each data row gets a new service, plugin harness, list and delegate from init ().
// The tests call the delegate directly with hand-made options, so the list is shown only where its
// place on the screen matters.
class TwitDelegateTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<MicroblogService> Service_;
	std::unique_ptr<PluginHarness> H_;
	std::unique_ptr<QListWidget> List_;
	TwitDelegate *Delegate_ = nullptr;
	QStandardItemModel Model_;

	// Leaves exactly one row in the model. Clearing it makes earlier indexes invalid, so only the
	// index from the latest call may be used. A null status leaves Qt::UserRole unset, which is
	// how the tests get a row without a status, still with a picture.
	QModelIndex SetRow (const Tweet_ptr& tweet, const QVariant& decoration = AvatarPixmap ())
	{
		Model_.clear ();
		const auto item = new QStandardItem;
		if (tweet)
			item->setData (QVariant::fromValue (tweet), Qt::UserRole);
		item->setData (decoration, Qt::DecorationRole);
		Model_.appendRow (item);
		return Model_.index (0, 0);
	}

	// Sets by hand what a view would fill in. The palette is the one with distinct colours, and
	// the font is the list's.
	QStyleOptionViewItem Option (const QRect& rect, bool selected = false) const
	{
		QStyleOptionViewItem option;
		option.rect = rect;
		option.palette = MakePalette ();
		option.font = List_->font ();
		option.state = QStyle::State_Enabled;
		if (selected)
			option.state |= QStyle::State_Selected;
		return option;
	}

	QImage Paint (const QStyleOptionViewItem& option, const QModelIndex& index) const
	{
		// The image reaches from the origin to the far corner of the row, so a row that starts
		// lower still fits. For a row at (0, 40) of 300 by 80 it is 300 by 120, and the upper 40
		// lines stay white unless the delegate paints outside its row. The format has no alpha, so
		// colours compare exactly.
		QImage image { option.rect.right () + 1, option.rect.bottom () + 1, QImage::Format_RGB32 };
		image.fill (Qt::white);
		QPainter painter { &image };
		Delegate_->paint (&painter, option, index);
		return image;
	}

	// A point of the row over the anchor, once the row is painted as it would be.
	QPoint AnchorPoint (const QStyleOptionViewItem& option, const QModelIndex& index, const QString& anchor) const
	{
		// Painting lays the document out at the width of this row. Without it the anchor could be
		// looked up in a layout of another width.
		Paint (option, index);
		const auto doc = index.data (Qt::UserRole).value<Tweet_ptr> ()->GetDocument ();
		const auto& size = doc->documentLayout ()->documentSize ();
		// Tries whole pixels line by line and takes the first hit. The document starts 55 right
		// and 5 down from the corner of the row, so a hit at (3, 4) in a row at the origin gives
		// (58, 9). The result (-1, -1) means there is no such anchor.
		for (int y = 0; y < size.height (); ++y)
			for (int x = 0; x < size.width (); ++x)
				if (doc->documentLayout ()->anchorAt (QPointF { x + 0.0, y + 0.0 }) == anchor)
					return option.rect.topLeft () + QPoint { 55 + x, 5 + y };
		return { -1, -1 };
	}

	bool Send (QEvent::Type type, const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& pos)
	{
		// A move carries no button; the other events carry the left one.
		QMouseEvent event { type, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
				type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, {} };
		return Delegate_->editorEvent (&event, &Model_, option, index);
	}

	// Clicks the anchor of the status; false when the status has no such anchor.
	bool Click (const Tweet_ptr& tweet, const QString& anchor)
	{
		// Only a release is sent, without a press before it: the release is what opens a link.
		const auto& index = SetRow (tweet);
		const auto& option = Option ({ 0, 0, 600, 120 });
		const auto& pos = AnchorPoint (option, index, anchor);
		if (pos.x () < 0)
			return false;
		Send (QEvent::MouseButtonRelease, option, index, pos);
		return true;
	}

	QString PhotoUrl () const
	{
		// The address comes from the running server, so this can be called only after init () has
		// started the service.
		return Service_->GetServer ().GetUrl ("/p.png").toString ();
	}

	// A status with a photo, as the service's reply makes it.
	Tweet_ptr PhotoTweet ()
	{
		// The body goes through the real parser, so the photo anchor is made the way it is for a
		// downloaded timeline. The short address stands both in the text and in the media entity,
		// while the picture's own address leads to the local server. If nothing is parsed, value
		// (0) gives an entry with a null status, which the caller must check.
		const auto& body = "[" + StatusJson ("5", "look http://t.co/x",
				",\"entities\":{\"media\":[{\"type\":\"photo\",\"url\":\"http://t.co/x\",\"media_url_https\":\"" +
						PhotoUrl ().toUtf8 () + "\"}]}") + "]";
		return ParseStatuses (body, FMHomeTimeline).value (0).Tweet_;
	}
private slots:
	void init ()
	{
		Service_ = std::make_unique<MicroblogService> ();
		QVERIFY (Service_->Start ());
		Service_->GetServer ().SetResponse ("/p.png", MakePng (), 200, "image/png");
		// The setting lives in a singleton and outlasts a test. photo () and unsafeLinks () change
		// it, so each test starts from the same value.
		XmlSettingsManager::Instance ().setProperty ("inline_photo", true);
		H_ = std::make_unique<PluginHarness> ();
		List_ = std::make_unique<QListWidget> ();
		List_->resize (600, 400);
		Delegate_ = new TwitDelegate { List_.get (), &H_->Plugin_ };
	}

	void cleanup ()
	{
		// An inline photo is a top-level label that nothing here owns. Left alive, it would be
		// found by the search in a later photo test. The list of widgets is a copy, so deleting
		// while walking it is fine.
		for (const auto widget : QApplication::topLevelWidgets ())
			if (qobject_cast<QLabel*> (widget))
				delete widget;
		// The delegate was given the address of the plugin in H_, so the list goes before the
		// harness.
		List_.reset ();
		H_.reset ();
		Service_.reset ();
	}

	// The last column is the text colour of the opposite state, which must not show up anywhere in
	// the row.
	void paint_data ()
	{
		QTest::addColumn<bool> ("selected");
		QTest::addColumn<QColor> ("background");
		QTest::addColumn<QColor> ("frame");
		QTest::addColumn<QColor> ("text");
		QTest::addColumn<QColor> ("otherText");

		QTest::newRow ("selected") << true << Highlight << Mid << HighlightedText << Text;
		QTest::newRow ("not selected") << false << Base << AlternateBase << Text << HighlightedText;
	}

	void paint ()
	{
		QFETCH (bool, selected);
		QFETCH (QColor, background);
		QFETCH (QColor, frame);
		QFETCH (QColor, text);
		QFETCH (QColor, otherText);

		const QRect rect { 0, 0, 400, 100 };
		const auto& image = Paint (Option (rect, selected), SetRow (MakeTweet ("Hello world, a status")));

		// This point lies inside the frame and below the short text, so only the background can be
		// there.
		QCOMPARE (image.pixelColor (200, 50), background);
		// These are the middles of the four sides. A row of 400 by 100 at the origin ends at x =
		// 399 and y = 99.
		for (const auto& edge : { QPoint { 0, 50 }, QPoint { 399, 50 }, QPoint { 200, 0 }, QPoint { 200, 99 } })
			QCOMPARE (image.pixelColor (edge), frame);
		QVERIFY (!ColourBox (image, text).isEmpty ());
		QVERIFY (ColourBox (image, otherText).isEmpty ());
		// The text begins right of the picture.
		QVERIFY (ColourBox (image, text).left () >= 55);
	}

	void picture_data ()
	{
		QTest::addColumn<QRect> ("row");

		QTest::newRow ("tall row") << QRect { 0, 0, 400, 100 };
		QTest::newRow ("row lower than 68") << QRect { 0, 0, 300, 60 };
		// The row starts at y = 40, so the picture has to start at 50: its place is counted from
		// the row and not from the image.
		QTest::newRow ("row further down") << QRect { 0, 40, 300, 80 };
	}

	void picture ()
	{
		QFETCH (QRect, row);

		const auto& image = Paint (Option (row), SetRow (MakeTweet ("x")));
		// The pixmap is 64 by 64 but is drawn at 48 by 48. It has a single colour, so scaling
		// leaves the colour exact.
		const QRect picture { row.left () + 5, row.top () + 10, 48, 48 };
		// The cut with the image would matter for a row lower than 58; the present rows hold the
		// whole picture.
		QCOMPARE (ColourBox (image, Avatar), picture & image.rect ());
	}

	void noPicture ()
	{
		// A string in the decoration role doesn't convert to a pixmap. The row must still be
		// painted, just without a picture.
		const auto& image = Paint (Option ({ 0, 0, 400, 100 }), SetRow (MakeTweet ("x"), QString { "not a pixmap" }));
		QVERIFY (ColourBox (image, Avatar).isEmpty ());
	}

	void sizeHint ()
	{
		// The least height, 58, is also what a row without a status gets. It just holds the
		// picture: 10 above it and 48 of its own.
		QCOMPARE (Delegate_->sizeHint (Option ({ 0, 0, 400, 100 }), SetRow ({})).height (), 58);

		// A 15-pixel font and a document a few pixels high: the least height.
		auto option = Option ({ 0, 0, 400, 100 });
		option.font.setPixelSize (15);
		const auto& small = MakeTweet ("short");
		QFont tiny;
		tiny.setPixelSize (2);
		small->GetDocument ()->setDefaultFont (tiny);
		// The default margin would add to the height on both sides, and the document has to stay
		// tiny here.
		small->GetDocument ()->setDocumentMargin (0);
		// Checks the set-up itself: the plain sum must be under 58, or the next comparison would
		// not show that the lower limit is applied.
		QVERIFY (QFontMetrics { option.font }.height () + small->GetDocument ()->size ().height () + 15 < 58);
		QCOMPARE (Delegate_->sizeHint (option, SetRow (small)).height (), 58);

		// A long text painted into a narrow row is laid out at that width.
		const auto& tweet = MakeTweet (QString { "word " }.repeated (60));
		const auto& index = SetRow (tweet);
		option = Option ({ 0, 0, 200, 100 });
		// The row must be painted before the height is asked for, because sizeHint () is expected
		// to use the layout that painting left behind.
		Paint (option, index);
		// The height is that of a font line plus the document plus 15, rounded. A line of 17 and a
		// document of 120 give 152.
		const auto expected = qRound (QFontMetrics { option.font }.height () +
				tweet->GetDocument ()->documentLayout ()->documentSize ().height () + 15);
		// Makes sure the sum is above the lower limit, so the formula is what gets tested.
		QVERIFY (expected > 58);
		QCOMPARE (Delegate_->sizeHint (option, index).height (), expected);
	}

	void noStatus ()
	{
		const auto& index = SetRow ({});
		const auto& option = Option ({ 0, 0, 400, 100 });
		const auto& image = Paint (option, index);
		// The background is drawn even without a status. The picture is not, although SetRow ()
		// did put one into the row.
		QCOMPARE (image.pixelColor (200, 50), Base);
		QVERIFY (ColourBox (image, Avatar).isEmpty ());

		// A cursor that the delegate sets neither over a link nor beside one, so finding it
		// unchanged shows that the move was ignored.
		List_->setCursor (Qt::BusyCursor);
		Send (QEvent::MouseMove, option, index, { 100, 20 });
		QCOMPARE (List_->cursor ().shape (), Qt::BusyCursor);
		Send (QEvent::MouseButtonRelease, option, index, { 100, 20 });
		QCOMPARE (H_->Tabs_.size (), 0);
		QCOMPARE (H_->Browser_.Received_.size (), 0);
	}

	void hover ()
	{
		const auto& tweet = MakeTweet ("@bob says hi");
		const auto& index = SetRow (tweet);
		const auto& option = Option ({ 0, 0, 600, 120 });
		const auto& pos = AnchorPoint (option, index, "twitter://user/@bob");
		QVERIFY (pos.x () >= 0);

		Send (QEvent::MouseMove, option, index, pos);
		QCOMPARE (List_->cursor ().shape (), Qt::PointingHandCursor);

		// Inside the row of 600 by 120 but far from the short text. The cursor has to turn back
		// from the hand set by the move before.
		Send (QEvent::MouseMove, option, index, { 580, 110 });
		QCOMPARE (List_->cursor ().shape (), Qt::ArrowCursor);
	}

	void openLinks_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("anchor");
		QTest::addColumn<QByteArray> ("suffix");
		QTest::addColumn<QString> ("key");
		QTest::addColumn<QString> ("value");

		// The name loses its @ on the way to the request parameter, while the tag in the next row
		// keeps its #.
		QTest::newRow ("user") << "hi @carol" << "twitter://user/@carol" << QByteArray { "_user" } << "screen_name" << "carol";
		QTest::newRow ("tag") << "so #qt5 it is" << "twitter://search/#qt5" << QByteArray { "_search" } << "q" << "#qt5";
	}

	void openLinks ()
	{
		QFETCH (QString, text);
		QFETCH (QString, anchor);
		QFETCH (QByteArray, suffix);
		QFETCH (QString, key);
		QFETCH (QString, value);

		QVERIFY (Click (MakeTweet (text), anchor));
		QCOMPARE (H_->Tabs_.size (), 1);
		const auto page = H_->LastPage ();
		QCOMPARE (page->GetTabClassInfo ().TabClass_, "org.Velnor.Tolvek.Kestrun" + suffix);
		// The parameters of the opened page are read back from its recover data, the same data a
		// saved tab would be restored from.
		const auto& data = ReadRecoverData (page->GetTabRecoverData ());
		QCOMPARE (data.Params_, (QMap<QString, QString> { { key, value } }));
		// Links to users and tags stay within the plugin, so nothing may reach the browser.
		QCOMPARE (H_->Browser_.Received_.size (), 0);
	}

	void webLink ()
	{
		const auto& tweet = MakeTweet ("see http://example.com/a and http://example.com/a");
		QVERIFY (Click (tweet, "http://example.com/a"));

		QCOMPARE (H_->Browser_.Received_.size (), 1);
		const auto& entity = H_->Browser_.Received_ [0];
		QCOMPARE (entity.Payload_.toUrl (), QUrl { "http://example.com/a" });
		QCOMPARE (entity.Parameters_, TaskParameters { UserAction | HandleOnly });
		QVERIFY (entity.Mime_.isEmpty ());

		// The first occurrence is marked visited, the second is not.
		const auto doc = tweet->GetDocument ();
		// Each find () returns a cursor with the match selected, and the second search goes on
		// after the first match. charFormat () describes the character before the cursor, here the
		// last one of the link.
		const auto& first = doc->find ("http://example.com/a");
		const auto& second = doc->find ("http://example.com/a", first);
		QCOMPARE (first.charFormat ().underlineStyle (), QTextCharFormat::DotLine);
		QCOMPARE (first.charFormat ().foreground ().color (), QColor { Qt::darkBlue });
		QVERIFY (second.charFormat ().underlineStyle () != QTextCharFormat::DotLine);
	}

	void photo_data ()
	{
		QTest::addColumn<bool> ("inlinePhoto");

		QTest::newRow ("to the core") << false;
		QTest::newRow ("inline") << true;
	}

	void photo ()
	{
		QFETCH (bool, inlinePhoto);

		XmlSettingsManager::Instance ().setProperty ("inline_photo", inlinePhoto);
		// The place of the inline photo is worked out from the list's place on the screen, so the
		// list has to be really shown first.
		List_->move (100, 50);
		List_->show ();
		QVERIFY (QTest::qWaitForWindowExposed (List_.get ()));
		const auto& tweet = PhotoTweet ();
		QVERIFY (tweet);
		QVERIFY (Click (tweet, "twitter://media/photo/" + PhotoUrl ()));

		if (!inlinePhoto)
		{
			QCOMPARE (H_->BrowserUrls (), QList<QUrl> { QUrl { PhotoUrl () } });
			// One round of events lets a stray download start; when the core gets the address, the
			// plugin must not fetch the picture as well.
			QCoreApplication::processEvents ();
			QCOMPARE (Service_->GetRequests ("/p.png").size (), 0);
			return;
		}

		QLabel *label = nullptr;
		// The macro evaluates the search again and again until a visible label turns up, and the
		// assignment keeps the one it found. A label still hidden while the picture loads is
		// passed over.
		QTRY_VERIFY_WITH_TIMEOUT ((label = [] () -> QLabel*
				{
					for (const auto widget : QApplication::topLevelWidgets ())
						if (const auto l = qobject_cast<QLabel*> (widget); l && l->isVisible ())
							return l;
					return nullptr;
				} ()), 30000);
		QCOMPARE (Service_->GetRequests ("/p.png").size (), 1);
		QCOMPARE (H_->Browser_.Received_.size (), 0);
		const auto& centre = List_->mapToGlobal (List_->rect ().center ());
		// Without a window frame, a list of 600 by 400 at (100, 50) has its centre at (399, 249)
		// on the screen, so the label is expected at (397, 247).
		QCOMPARE (label->pos (), centre - QPoint (2, 2));
	}

	void unsafeLinks_data ()
	{
		QTest::addColumn<QString> ("html");
		QTest::addColumn<QString> ("anchor");

		QTest::newRow ("file") << "<a href=\"file:///etc/passwd\">open</a>" << "file:///etc/passwd";
		QTest::newRow ("data") << "<a href=\"data:text/html,hi\">open</a>" << "data:text/html,hi";
		QTest::newRow ("ftp") << "<a href=\"ftp://127.0.0.1/x\">open</a>" << "ftp://127.0.0.1/x";
		// The prefix for photos must not let another scheme through: the address after it has to
		// pass the same test as a plain link.
		QTest::newRow ("photo from a file") << "<a href=\"twitter://media/photo/file:///etc/passwd\">open</a>"
				<< "twitter://media/photo/file:///etc/passwd";
		QTest::newRow ("unknown twitter link") << "<a href=\"twitter://other/x\">open</a>" << "twitter://other/x";
	}

	void unsafeLinks ()
	{
		QFETCH (QString, html);
		QFETCH (QString, anchor);

		// Both values are needed, because a photo link takes a different way in each: a download
		// by the plugin or an entity for the core.
		for (const bool inlinePhoto : { true, false })
		{
			XmlSettingsManager::Instance ().setProperty ("inline_photo", inlinePhoto);
			const auto& nam = H_->Proxy_->GetNetworkAccessManager ();
			// Click () must return true, or the counts below would be zero merely because nothing
			// was clicked.
			QVERIFY (Click (MakeTweet (html), anchor));
			// A request would leave a reply as a child of the manager at once, so there is no need
			// to wait.
			QCOMPARE (nam->findChildren<QNetworkReply*> ().size (), 0);
			QCOMPARE (H_->Browser_.Received_.size (), 0);
			QCOMPARE (H_->Proxy_->GetFakeEntityManager ()->HandleCalls_.size (), 0);
			QCOMPARE (H_->Tabs_.size (), 0);
		}
	}

	void resolveLink_data ()
	{
		QTest::addColumn<QString> ("anchor");
		QTest::addColumn<bool> ("inlinePhoto");
		// The kind travels as a number, so the table needs no metatype for the enumeration.
		QTest::addColumn<int> ("kind");
		QTest::addColumn<QString> ("result");

		using K = LinkAction::Kind;
		QTest::newRow ("https") << "https://a.example/x" << true << int (K::HandToCore) << "https://a.example/x";
		// QUrl turns the scheme into lower case, so the case of the link doesn't matter and the
		// result has "http".
		QTest::newRow ("HTTP upper case") << "HTTP://a.example/x" << true << int (K::HandToCore) << "http://a.example/x";
		// The right scheme is not enough: an address without a host is refused.
		QTest::newRow ("no host") << "http:///x" << true << int (K::None) << QString {};
		QTest::newRow ("javascript") << "javascript:alert(1)" << true << int (K::None) << QString {};
		QTest::newRow ("user") << "twitter://user/@dave" << true << int (K::OpenUser) << "dave";
		QTest::newRow ("search") << "twitter://search/#x" << true << int (K::OpenSearch) << "#x";
		QTest::newRow ("photo inline") << "twitter://media/photo/https://p.example/a.jpg" << true
				<< int (K::ShowPhoto) << "https://p.example/a.jpg";
		QTest::newRow ("photo to the core") << "twitter://media/photo/https://p.example/a.jpg" << false
				<< int (K::HandToCore) << "https://p.example/a.jpg";
	}

	void resolveLink ()
	{
		QFETCH (QString, anchor);
		QFETCH (bool, inlinePhoto);
		QFETCH (int, kind);
		QFETCH (QString, result);

		const auto& action = TwitDelegate::ResolveLink (anchor, inlinePhoto);
		QCOMPARE (int (action.Kind_), kind);
		// Addresses come back in Url_, names and search strings in Text_, so one column can hold
		// either. A refused link is expected to fill in neither.
		QCOMPARE (action.Url_.isValid () ? action.Url_.toString () : action.Text_, result);
	}
};

QTEST_MAIN (TwitDelegateTest)
#include "twitdelegatetest.moc"
