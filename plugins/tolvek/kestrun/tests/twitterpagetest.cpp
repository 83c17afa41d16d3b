// The timeline tab against the microblog service: merging polls, older statuses at the
// end of the list, the status actions, replies, the account's credentials, recover data.
#include <QAbstractButton>
#include <QClipboard>
#include <QDataStream>
#include <QDirIterator>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>
#include <interfaces/priority.h>
#include <plugins/tolvek/kestrun/credentials.h>
#include <plugins/tolvek/kestrun/recoverdata.h>
#include <plugins/tolvek/kestrun/twitterpage.h>
#include <plugins/tolvek/kestrun/xmlsettingsmanager.h>
#include <sys/stat.h>
#include <tests/support/fifowatchdog.h>
#include <tests/support/modalanswerer.h>
#include <util/util/settingsformat.h>
#include "kestruntestkit.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;
using namespace Velnor::Tolvek::Kestrun::Test;
using Page_f = std::function<void (TwitterPage&)>;
// Registering the type lets a std::function travel through a QTest data table. The rows below wrap
// each lambda in Page_f explicitly, because a table cell must have exactly the type its column was
// declared with.
Q_DECLARE_METATYPE (Page_f)

namespace
{
	const QByteArray HomePath = "/1.1/statuses/home_timeline.json";
	const QByteArray UpdatePath = "/1.1/statuses/update.json";

	// Filled by Collect and emptied in init, so a test that searches it sees the log lines of its
	// own run.
	QStringList Messages;
	QtMessageHandler Previous = nullptr;

	// Keeps a copy of each message and hands it on to the handler that was installed before, so
	// the usual test output is not lost.
	void Collect (QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
	{
		Messages << msg;
		if (Previous)
			Previous (type, ctx, msg);
	}

	// Finds the child by its object name: renaming the widget gives a null pointer here, not a
	// compile error.
	QListWidget* List (TwitterPage *page)
	{
		return page->findChild<QListWidget*> ("TwitList_");
	}

	QLineEdit* Edit (TwitterPage *page)
	{
		return page->findChild<QLineEdit*> ("TwitEdit_");
	}

	// The ids of the list's rows, top first.
	QList<qulonglong> RowIds (TwitterPage *page)
	{
		QList<qulonglong> result;
		const auto list = List (page);
		// Reads the status stored in each row, not the text shown, so a change in how rows are
		// drawn does not disturb the comparisons.
		for (int i = 0; i < list->count (); ++i)
			result << list->item (i)->data (Qt::UserRole).value<Tweet_ptr> ()->GetId ();
		return result;
	}

	// The page's own list runs oldest first, the reverse of the rows: ids 1001 to 1005 here are
	// 1005 to 1001 in RowIds.
	QList<qulonglong> ScreenIds (TwitterPage *page)
	{
		QList<qulonglong> result;
		for (const auto& twit : page->GetScreenTwits ())
			result << twit->GetId ();
		return result;
	}

	// Both ends are included and the order follows the arguments: Range (1020, 1001) gives 20 ids
	// counting down, Range (5, 5) gives one.
	QList<qulonglong> Range (qulonglong from, qulonglong to)
	{
		QList<qulonglong> result;
		// The loop has no condition of its own and leaves through the break, before the step. A
		// range down to 0 therefore ends without the unsigned id wrapping round.
		for (auto id = from; ; from > to ? --id : ++id)
		{
			result << id;
			if (id == to)
				break;
		}
		return result;
	}

	// Names the plug-in's settings store, so that a test can plant an old pair in it or replace
	// its file before a page opens. The braces build the object in place, since QSettings cannot
	// be copied.
	QSettings PageSettings ()
	{
		return { Util::GetSettingsFormat (), QSettings::UserScope,
				QCoreApplication::organizationName (), QCoreApplication::applicationName () + "_Kestrun" };
	}
}

// Each test gets a new service with one issued token pair and a new plug-in harness. Tests prepare
// the service's answers first, then open a page and drive it through its slots and widgets, and
// then check the requests received, the rows, the notifications or the opened tabs.
class TwitterPageTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<MicroblogService> Service_;
	std::unique_ptr<PluginHarness> H_;
	QByteArray Token_;
	QByteArray Secret_;

	// With stored set, the pair issued in init is put into the password storage before the tab
	// opens, so the page starts authorised. Passing false leaves the storage as the test prepared
	// it, for the authorisation and old-settings cases.
	TwitterPage* OpenHome (bool stored = true)
	{
		if (stored)
			H_->StorePair (QString::fromLatin1 (Token_), QString::fromLatin1 (Secret_));
		H_->Plugin_.TabOpenRequested (H_->Plugin_.HomeTC_.TabClass_);
		return H_->LastPage ();
	}

	// A home page showing the statuses from..to, the service's first answer.
	TwitterPage* OpenWithStatuses (qulonglong from, qulonglong to)
	{
		// The answer must be in place before the tab opens, because opening it sends the first
		// poll.
		Service_->SetBody (HomePath, StatusListJson (from, to));
		const auto page = OpenHome ();
		// Both ends count: 1020 down to 1001 is 1020 - 1001 + 1 = 20 rows. The smaller id is
		// subtracted from the larger, so the unsigned difference cannot wrap.
		const auto count = static_cast<int> (from > to ? from - to + 1 : to - from + 1);
		// Returns null if the rows do not arrive in time, and callers must check that before they
		// use the page.
		if (!QTest::qWaitFor ([&] { return List (page)->count () == count; }, 30000))
			return nullptr;
		return page;
	}

	// Waits until the page's client has handled this many more replies.
	bool WaitReplies (TwitterPage *page, const std::function<void ()>& action, int count = 1)
	{
		// The spy is connected before the action runs, so a quick reply is counted too. Signals
		// from earlier polls are not, as the spy starts empty on each call.
		QSignalSpy ready { page->findChild<TwitterInterface*> (), &TwitterInterface::tweetsReady };
		action ();
		return QTest::qWaitFor ([&] { return ready.size () >= count; }, 30000);
	}

	// The token is matched together with its closing quote, so a token that is only the beginning
	// of a longer one does not match.
	QList<TestSupport::LoopbackHttpServer::Request> SignedWith (const QByteArray& path, const QByteArray& token)
	{
		QList<TestSupport::LoopbackHttpServer::Request> result;
		for (const auto& request : Service_->GetRequests (path))
			if (request.GetHeader ("Authorization").contains ("oauth_token=\"" + token + "\""))
				result << request;
		return result;
	}
private slots:
	void initTestCase ()
	{
		// Installed once for the whole run; the handler it replaces is kept for Collect to call.
		Previous = qInstallMessageHandler (Collect);
	}

	void init ()
	{
		// The settings manager is shared by all tests in the process, so the values are set again
		// each time. Otherwise the false that notifyOff leaves behind would silence the
		// notifications later tests count.
		auto& xsm = XmlSettingsManager::Instance ();
		xsm.setProperty ("notify", true);
		xsm.setProperty ("additional_twits", 20);
		xsm.setProperty ("inline_photo", true);
		Service_ = std::make_unique<MicroblogService> ();
		QVERIFY (Service_->Start ());
		const auto& pair = Service_->Get ().IssueAccessToken ();
		Token_ = pair.Token_;
		Secret_ = pair.Secret_;
		H_ = std::make_unique<PluginHarness> ();
		Messages.clear ();
	}

	void cleanup ()
	{
		// The harness goes before the service, so the plug-in is taken down while its server still
		// exists. The problem list is read after that and covers the teardown as well.
		H_.reset ();
		QCOMPARE (Service_->Get ().GetProblems (), QList<QByteArray> {});
		Service_.reset ();
	}

	void firstBatch ()
	{
		const auto page = OpenWithStatuses (1020, 1001);
		QVERIFY (page);
		QCOMPARE (RowIds (page), Range (1020, 1001));

		const auto& notes = H_->Notifications_.Entities_;
		// Twenty new statuses make one summary notification, not twenty.
		QCOMPARE (notes.size (), 1);
		QCOMPARE (notes [0].Payload_.toString (), QString { "Kestrun" });
		QCOMPARE (notes [0].Additional_ ["Text"].toString (), QString { "20 new twit(s)" });
		QCOMPARE (notes [0].Additional_ ["Priority"].toInt (), int { PriorityInfo });

		// The first poll was signed with the stored pair.
		QCOMPARE (SignedWith (HomePath, Token_).size (), 1);
	}

	// Each row is the second answer to a page that already shows 1001 to 1005. An empty header
	// means that no new notification is expected.
	void merge_data ()
	{
		QTest::addColumn<qulonglong> ("from");
		QTest::addColumn<qulonglong> ("to");
		QTest::addColumn<QList<qulonglong>> ("screen");
		QTest::addColumn<QString> ("header");
		QTest::addColumn<QString> ("text");

		QTest::newRow ("repeat") << 1005ULL << 1001ULL << Range (1001, 1005) << QString {} << QString {};
		// The answer does not overlap what is shown: 1006 and 1007 stay absent, and the three new
		// statuses simply join the five old ones.
		QTest::newRow ("gap") << 1010ULL << 1008ULL << Range (1001, 1005) + Range (1008, 1010)
				<< "Kestrun" << "3 new twit(s)";
		// Of 1006 to 1002 only 1006 is new. A single new status is announced with its author and
		// text, while two or more give a count.
		QTest::newRow ("one new") << 1006ULL << 1002ULL << Range (1001, 1006) << "user1" << "status 1006";
		QTest::newRow ("two new") << 1007ULL << 1003ULL << Range (1001, 1007) << "Kestrun" << "2 new twit(s)";
	}

	void merge ()
	{
		QFETCH (qulonglong, from);
		QFETCH (qulonglong, to);
		QFETCH (QList<qulonglong>, screen);
		QFETCH (QString, header);
		QFETCH (QString, text);

		const auto page = OpenWithStatuses (1005, 1001);
		QVERIFY (page);
		// The first five statuses have already caused one notification, so the second answer must
		// bring the total to 2, or leave it at 1 if it holds nothing new.
		QCOMPARE (H_->Notifications_.Entities_.size (), 1);

		Service_->SetBody (HomePath, StatusListJson (from, to));
		QVERIFY (WaitReplies (page, [page] { page->requestUpdate (); }));
		QCOMPARE (ScreenIds (page), screen);

		const auto& notes = H_->Notifications_.Entities_;
		QCOMPARE (notes.size (), header.isEmpty () ? 1 : 2);
		if (!header.isEmpty ())
		{
			QCOMPARE (notes.last ().Payload_.toString (), header);
			QCOMPARE (notes.last ().Additional_ ["Text"].toString (), text);
		}

		// The screen list is checked at once and the rows under a timeout, so the list may be
		// redrawn some time after the merge. Reversing turns oldest first into the newest first
		// order of the rows.
		auto rows = screen;
		std::reverse (rows.begin (), rows.end ());
		QTRY_COMPARE_WITH_TIMEOUT (RowIds (page), rows, 30000);
	}

	void notifyOff ()
	{
		// Set before the page opens, because the first batch would already raise a notification.
		XmlSettingsManager::Instance ().setProperty ("notify", false);
		const auto page = OpenWithStatuses (1003, 1001);
		QVERIFY (page);
		QCOMPARE (H_->Notifications_.Entities_.size (), 0);
	}

	void olderOnScroll ()
	{
		// The answer depends on the request. Without max_id it is 1019 to 1000; with max_id=1000
		// it is 1000 to 981. Status 1000 is in both, as max_id includes the id it names.
		Service_->SetBody (HomePath, [] (const MicroblogService::Params_t& params)
				{
					for (const auto& [name, value] : params)
						if (name == "max_id")
							return StatusListJson (value.toULongLong (), value.toULongLong () - 19);
					return StatusListJson (1019, 1000);
				});
		const auto page = OpenHome ();
		// The window is small so that 20 rows do not fit and the scroll bar has somewhere to go.
		page->resize (400, 300);
		page->show ();
		QVERIFY (QTest::qWaitForWindowExposed (page));
		QTRY_COMPARE_WITH_TIMEOUT (List (page)->count (), 20, 30000);

		const auto bar = List (page)->verticalScrollBar ();
		// The bar gets its range only after layout. With a maximum still at 0, setting the value
		// to it would change nothing and no request would follow.
		QTRY_VERIFY_WITH_TIMEOUT (bar->maximum () > 0, 30000);
		QVERIFY (WaitReplies (page, [bar] { bar->setValue (bar->maximum ()); }));

		const auto& polls = Service_->GetRequests (HomePath);
		QCOMPARE (polls.size (), 2);
		// The second poll asks from the oldest status shown, 1000, and its count is the
		// additional_twits value set in init.
		const auto& params = RequestParams (polls [1]);
		QVERIFY2 (params.contains ("max_id=1000") && params.contains ("count=20"), qPrintable (params.join (' ')));

		// Two batches of 20 share status 1000, so 39 statuses remain, 981 to 1019, with no
		// duplicate.
		QCOMPARE (ScreenIds (page), Range (981, 1019));
		QTRY_COMPARE_WITH_TIMEOUT (RowIds (page), Range (1019, 981), 30000);
		QVERIFY (List (page)->isEnabled ());
		// Older statuses are not news.
		QCOMPARE (H_->Notifications_.Entities_.size (), 1);
	}

	void rebuildWhileScrolled ()
	{
		const auto page = OpenWithStatuses (1019, 1000);
		QVERIFY (page);
		page->resize (400, 300);
		page->show ();
		QVERIFY (QTest::qWaitForWindowExposed (page));
		const auto bar = List (page)->verticalScrollBar ();
		// With a maximum of at least 3, half of it is at least 1 and still below the maximum, so
		// the bar rests at neither end.
		QTRY_VERIFY_WITH_TIMEOUT (bar->maximum () > 2, 30000);
		bar->setValue (bar->maximum () / 2);
		// The current row serves as a marker: a rebuild drops it, so a list with 20 rows and no
		// current item has been filled again.
		List (page)->setCurrentRow (5);

		// A rebuild (an avatar arrived) empties the list for a moment: that is not the end of it.
		page->setUpdateReady ();
		QTRY_VERIFY_WITH_TIMEOUT (!List (page)->currentItem () && List (page)->count () == 20, 30000);
		QTRY_VERIFY_WITH_TIMEOUT (bar->maximum () > 2, 30000);
		// Lets events queued by the rebuild run before the requests are counted. An emptied list
		// has a bar whose value equals its maximum, which could pass for the bottom and set off a
		// request for older statuses.
		QCoreApplication::processEvents ();
		QCOMPARE (Service_->GetRequests (HomePath).size (), 1);
		QVERIFY (List (page)->isEnabled ());
	}

	// Each row pairs a page action with the path it must call and the exact parameters it must
	// send.
	void actions_data ()
	{
		QTest::addColumn<Page_f> ("action");
		QTest::addColumn<QByteArray> ("path");
		QTest::addColumn<QStringList> ("params");

		// Row 1 is status 1004 by user2.
		QTest::newRow ("post") << Page_f { [] (TwitterPage& page)
				{
					// Goes through the line edit and the Return key, so the connection from the
					// widget to the posting code is covered too.
					Edit (&page)->setText ("hello there");
					QTest::keyClick (Edit (&page), Qt::Key_Return);
				} }
				<< UpdatePath << QStringList { "status=hello there" };
		// The id is expected twice, in the path and again as a parameter.
		QTest::newRow ("retweet") << Page_f { [] (TwitterPage& page) { page.retwit (); } }
				<< QByteArray { "/1.1/statuses/retweet/1004.json" } << QStringList { "id=1004" };
		QTest::newRow ("delete") << Page_f { [] (TwitterPage& page) { page.deleteTwit (); } }
				<< QByteArray { "/1.1/statuses/destroy/1004.json" } << QStringList { "id=1004" };
		QTest::newRow ("favourite") << Page_f { [] (TwitterPage& page) { page.makeFavorite (); } }
				<< QByteArray { "/1.1/favorites/create.json" } << QStringList { "id=1004" };
		QTest::newRow ("unfavourite") << Page_f { [] (TwitterPage& page) { page.deleteFavorite (); } }
				<< QByteArray { "/1.1/favorites/destroy.json" } << QStringList { "id=1004" };
		QTest::newRow ("spam") << Page_f { [] (TwitterPage& page) { page.reportSpam (); } }
				<< QByteArray { "/1.1/report_spam.json" } << QStringList { "screen_name=user2", "user_id=0" };
	}

	void actions ()
	{
		QFETCH (Page_f, action);
		QFETCH (QByteArray, path);
		QFETCH (QStringList, params);

		const auto page = OpenWithStatuses (1005, 1001);
		QVERIFY (page);
		List (page)->setCurrentRow (1);
		QVERIFY (WaitReplies (page, [&] { action (*page); }));

		// Counting only requests that carry the stored token checks the signing along with the
		// path.
		const auto& requests = SignedWith (path, Token_);
		QCOMPARE (requests.size (), 1);
		QCOMPARE (requests [0].Method_, QByteArray { "POST" });
		QCOMPARE (RequestParams (requests [0]), params);

		// Nothing leaves the list but the merge.
		page->setUpdateReady ();
		// The lost current item shows that the rebuild has taken place. Without this wait the
		// comparison could pass on the old rows. Status 1004 must still be there, even after the
		// delete action.
		QTRY_VERIFY_WITH_TIMEOUT (!List (page)->currentItem (), 30000);
		QCOMPARE (RowIds (page), Range (1005, 1001));
	}

	// These actions work on the current row, and the test calls them while there is none.
	void malformedIndex_data ()
	{
		QTest::addColumn<Page_f> ("action");

		QTest::newRow ("retweet") << Page_f { [] (TwitterPage& page) { page.retwit (); } };
		QTest::newRow ("delete") << Page_f { [] (TwitterPage& page) { page.deleteTwit (); } };
		QTest::newRow ("spam") << Page_f { [] (TwitterPage& page) { page.reportSpam (); } };
		QTest::newRow ("web") << Page_f { [] (TwitterPage& page) { page.webOpen (); } };
		QTest::newRow ("user") << Page_f { [] (TwitterPage& page) { page.openUserTimeline (); } };
	}

	void malformedIndex ()
	{
		QFETCH (Page_f, action);

		const auto page = OpenWithStatuses (1002, 1001);
		QVERIFY (page);
		QVERIFY (!List (page)->currentItem ());
		// The totals are taken before the action, since opening the page has already made requests
		// and a tab. Afterwards they must be unchanged.
		const auto before = Service_->GetServer ().GetRequests ().size ();
		const auto tabs = H_->Tabs_.size ();
		const auto urls = H_->BrowserUrls ().size ();
		WarningRecorder recorder;
		action (*page);
		QVERIFY (WarningRecorder::Has ("Malformed index"));
		QCoreApplication::processEvents ();
		QCOMPARE (Service_->GetServer ().GetRequests ().size (), before);
		QCOMPARE (H_->Tabs_.size (), tabs);
		QCOMPARE (H_->BrowserUrls ().size (), urls);
	}

	void webOpenAndCopy ()
	{
		const auto page = OpenWithStatuses (1005, 1001);
		QVERIFY (page);
		List (page)->setCurrentRow (1);
		page->webOpen ();
		// The web address is on the test server's own host and port, followed by the author's name
		// and the status id.
		const auto& web = "https://127.0.0.1:" + QString::number (Service_->GetServer ().GetPort ()) + "/user2/status/1004";
		QCOMPARE (H_->BrowserUrls ().last (), QUrl { web });
		QCOMPARE (H_->Browser_.Received_.last ().Parameters_, TaskParameters { UserAction | HandleOnly });

		page->copyTwitText ();
		QCOMPARE (QApplication::clipboard ()->text (), QString { "status 1004" });
	}

	// A null modalAnswer means that no dialog is expected, while an empty one is typed into the
	// dialog. An empty suffix means that no tab may open.
	void openTabs_data ()
	{
		QTest::addColumn<Page_f> ("action");
		QTest::addColumn<QString> ("modalAnswer");
		QTest::addColumn<QByteArray> ("suffix");
		QTest::addColumn<QByteArray> ("path");
		QTest::addColumn<QStringList> ("params");

		QTest::newRow ("user") << Page_f { [] (TwitterPage& page) { page.openUserTimeline (); } } << QString {}
				<< QByteArray { "_user" } << QByteArray { "/1.1/statuses/user_timeline.json" }
				<< QStringList { "include_entities=true", "screen_name=user2" };
		QTest::newRow ("user favourites") << Page_f { [] (TwitterPage& page) { page.showFavorites (); } } << QString {}
				<< QByteArray { "_favorites" } << QByteArray { "/1.1/favorites/list.json" }
				<< QStringList { "count=50", "include_entities=true", "screen_name=user2" };
		QTest::newRow ("own favourites") << Page_f { [] (TwitterPage& page) { page.showOwnFavorites (); } } << QString {}
				<< QByteArray { "_favorites" } << QByteArray { "/1.1/favorites/list.json" }
				<< QStringList { "count=50", "include_entities=true" };
		QTest::newRow ("search") << Page_f { [] (TwitterPage& page) { page.openSearchTimeline (); } } << "#qt 5"
				<< QByteArray { "_search" } << QByteArray { "/1.1/search/tweets.json" }
				<< QStringList { "count=50", "include_entities=true", "q=#qt 5" };
		QTest::newRow ("search, empty answer") << Page_f { [] (TwitterPage& page) { page.openSearchTimeline (); } } << ""
				<< QByteArray {} << QByteArray {} << QStringList {};
	}

	void openTabs ()
	{
		QFETCH (Page_f, action);
		QFETCH (QString, modalAnswer);
		QFETCH (QByteArray, suffix);
		QFETCH (QByteArray, path);
		QFETCH (QStringList, params);

		const auto page = OpenWithStatuses (1005, 1001);
		QVERIFY (page);
		List (page)->setCurrentRow (1);
		// Armed before the action, because a modal dialog holds up its caller until it is
		// answered. The test is for null, not empty, so the row with the empty answer still gets
		// its dialog accepted.
		if (!modalAnswer.isNull ())
			TestSupport::AnswerNextModal ([modalAnswer] (QWidget *modal)
					{
						const auto dialog = qobject_cast<QInputDialog*> (modal);
						QVERIFY (dialog);
						QCOMPARE (dialog->windowTitle (), QString { "Twitter search" });
						QCOMPARE (dialog->labelText (), QString { "Search request" });
						dialog->setTextValue (modalAnswer);
						dialog->accept ();
					});
		const auto tabs = H_->Tabs_.size ();
		action (*page);

		if (suffix.isEmpty ())
		{
			QCOMPARE (H_->Tabs_.size (), tabs);
			return;
		}
		QCOMPARE (H_->Tabs_.size (), tabs + 1);
		const auto opened = H_->LastPage ();
		QCOMPARE (opened->GetTabClassInfo ().TabClass_, "org.Velnor.Tolvek.Kestrun" + suffix);
		// The new tab has to find the stored pair by itself: its first request carries the same
		// token as the home page's.
		QTRY_COMPARE_WITH_TIMEOUT (SignedWith (path, Token_).size (), 1, 30000);
		QCOMPARE (RequestParams (SignedWith (path, Token_) [0]), params);
	}

	void contextMenu_data ()
	{
		QTest::addColumn<bool> ("favourites");

		QTest::newRow ("home") << false;
		QTest::newRow ("favourites") << true;
	}

	void contextMenu ()
	{
		QFETCH (bool, favourites);

		// Set for both rows, but only the favourites tab asks for this path.
		Service_->SetBody ("/1.1/favorites/list.json", StatusListJson (1005, 1001));
		auto page = OpenWithStatuses (1005, 1001);
		QVERIFY (page);
		if (favourites)
		{
			page->showOwnFavorites ();
			page = H_->LastPage ();
			QTRY_COMPARE_WITH_TIMEOUT (List (page)->count (), 5, 30000);
		}
		page->resize (400, 300);
		page->show ();
		QVERIFY (QTest::qWaitForWindowExposed (page));

		const auto list = List (page);
		const auto& pos = list->visualItemRect (list->item (1)).center ();
		// The slot is called by name with a point in viewport coordinates, which is what
		// visualItemRect returns. Renaming the slot makes invokeMethod return false and fails the
		// test here.
		QVERIFY (QMetaObject::invokeMethod (page, "on_TwitList__customContextMenuRequested", Q_ARG (QPoint, pos)));
		// The call has returned with the menu still in place as a child of the list, so the menu
		// must be shown without blocking.
		const auto menus = list->findChildren<QMenu*> ();
		QCOMPARE (menus.size (), 1);
		QStringList texts;
		// Separators are written as dashes, so the grouping is checked along with the texts and
		// their order.
		for (const auto action : menus [0]->actions ())
			texts << (action->isSeparator () ? "-" : action->text ());
		QStringList expected { "Retwit", "Reply", "-", "Report SPAM", "-", "Delete twit", "-",
				"Copy text to clipboard", "Open @user2 timeline", "-", "Mark as favorite" };
		// The only difference between the two tabs is this one extra entry.
		if (favourites)
			expected << "Remove from favorites";
		expected << "Show user favorites" << "-" << "Open twit in web interface" << "Search in Twitter";
		QCOMPARE (texts, expected);
		menus [0]->close ();
	}

	void replyAfterRebuild ()
	{
		const auto page = OpenWithStatuses (1005, 1001);
		QVERIFY (page);
		const auto list = List (page);
		list->setCurrentRow (1);
		page->reply ();
		QCOMPARE (Edit (page)->text (), QString { "@user2 " });

		// A rebuild clears the current row; the user then picks another one.
		page->setUpdateReady ();
		QTRY_VERIFY_WITH_TIMEOUT (!list->currentItem (), 30000);
		// Row 3 is status 1002, yet the request below must name 1004: the reply belongs to the
		// status that was current when reply () was called, not when Enter is pressed.
		list->setCurrentRow (3);

		Edit (page)->setText (Edit (page)->text () + "yes");
		QVERIFY (WaitReplies (page, [page] { QTest::keyClick (Edit (page), Qt::Key_Return); }));
		auto updates = SignedWith (UpdatePath, Token_);
		QCOMPARE (updates.size (), 1);
		QCOMPARE (RequestParams (updates [0]), (QStringList { "in_reply_to_status_id=1004", "status=@user2 yes" }));
		QVERIFY (Edit (page)->text ().isEmpty ());

		// The next Enter posts.
		Edit (page)->setText ("news");
		QVERIFY (WaitReplies (page, [page] { QTest::keyClick (Edit (page), Qt::Key_Return); }));
		updates = SignedWith (UpdatePath, Token_);
		QCOMPARE (updates.size (), 2);
		QCOMPARE (RequestParams (updates [1]), QStringList { "status=news" });
	}

	void replyByDoubleClick ()
	{
		const auto page = OpenWithStatuses (1005, 1001);
		QVERIFY (page);
		page->resize (400, 300);
		page->show ();
		QVERIFY (QTest::qWaitForWindowExposed (page));
		const auto list = List (page);
		// Row 2 of 1005 to 1001 is status 1003, by user1.
		const auto& pos = list->visualItemRect (list->item (2)).center ();
		QTest::mouseClick (list->viewport (), Qt::LeftButton, {}, pos);
		QTest::mouseDClick (list->viewport (), Qt::LeftButton, {}, pos);
		QCOMPARE (Edit (page)->text (), QString { "@user1 " });

		Edit (page)->setText ("@user1 ok");
		QVERIFY (WaitReplies (page, [page] { QTest::keyClick (Edit (page), Qt::Key_Return); }));
		// value (0) gives an empty request if none was sent, so the comparison fails instead of
		// reading past the end of the list.
		QCOMPARE (RequestParams (SignedWith (UpdatePath, Token_).value (0)),
				(QStringList { "in_reply_to_status_id=1003", "status=@user1 ok" }));
	}

	void replyWithoutCurrent ()
	{
		const auto page = OpenWithStatuses (1002, 1001);
		QVERIFY (page);
		{
			// The recorder lives in its own block, so it is gone before the posting part begins.
			WarningRecorder recorder;
			page->reply ();
			QVERIFY (WarningRecorder::Has ("Malformed index"));
		}
		QVERIFY (Edit (page)->text ().isEmpty ());

		// Still posting.
		Edit (page)->setText ("plain");
		QVERIFY (WaitReplies (page, [page] { QTest::keyClick (Edit (page), Qt::Key_Return); }));
		QCOMPARE (RequestParams (SignedWith (UpdatePath, Token_).value (0)), QStringList { "status=plain" });
	}

	void authorisation ()
	{
		// Nothing is stored, so the page must send the user to the authorisation page and hold
		// back its first poll.
		const auto page = OpenHome (false);
		QTRY_COMPARE_WITH_TIMEOUT (H_->BrowserUrls ().size (), 1, 30000);
		const auto& authorizePage = H_->BrowserUrls () [0];
		QCOMPARE (authorizePage.path (), QString { "/oauth/authorize" });
		QCOMPARE (Service_->GetRequests (HomePath).size (), 0);

		const auto& callback = Service_->Allow (authorizePage);
		QVERIFY (callback.isValid ());
		// Plays the part of the user's browser, following the callback address that the service
		// gives once access is allowed.
		QNetworkAccessManager browser;
		const auto reply = browser.get (QNetworkRequest { callback });
		QTRY_VERIFY_WITH_TIMEOUT (reply->isFinished (), 30000);

		// The new pair is in the password storage, under the plug-in's keys, and signs the first poll.
		QCOMPARE (Credentials::TokenKey, QString { "org.Velnor.Tolvek.Kestrun.Token" });
		QCOMPARE (Credentials::SecretKey, QString { "org.Velnor.Tolvek.Kestrun.TokenSecret" });
		auto& values = H_->Storage_.GetStorage ().Values_;
		// Only the secret is waited for and the token is read straight after it, so the token must
		// be stored by then.
		QTRY_VERIFY_WITH_TIMEOUT (values.contains (Credentials::SecretKey.toUtf8 ()), 30000);
		const auto& token = values [Credentials::TokenKey.toUtf8 ()].toString ().toLatin1 ();
		const auto& secret = values [Credentials::SecretKey.toUtf8 ()].toString ().toLatin1 ();
		QVERIFY (token.startsWith ("access-") && secret.startsWith ("access-secret-"));
		QTRY_COMPARE_WITH_TIMEOUT (SignedWith (HomePath, token).size (), 1, 30000);

		// A second page signs its first poll with it, without a new authorisation.
		OpenHome (false);
		QTRY_COMPARE_WITH_TIMEOUT (SignedWith (HomePath, token).size (), 2, 30000);
		// Two pages have polled, but the token exchange took place once.
		QCOMPARE (Service_->GetRequests ("/oauth/access_token").size (), 1);

		// No file of the home and no log line holds the secret.
		page->Remove ();
		H_.reset ();
		for (const auto& dir : { QDir::homePath (), qEnvironmentVariable ("XDG_CONFIG_HOME"), qEnvironmentVariable ("XDG_DATA_HOME") })
		{
			if (dir.isEmpty ())
				continue;
			// Hidden entries are included because settings usually lie in dot folders, which the
			// iterator would otherwise pass over.
			QDirIterator it { dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories };
			while (it.hasNext ())
			{
				QFile file { it.next () };
				QVERIFY (file.open (QIODevice::ReadOnly));
				QVERIFY2 (!file.readAll ().contains (secret), qPrintable (file.fileName ()));
			}
		}
		for (const auto& message : Messages)
			QVERIFY2 (!message.contains (QString::fromLatin1 (secret)), qPrintable (message));
		// Shows that the log of the authorisation was really collected; with an empty list the
		// loop above would pass without checking anything.
		QVERIFY (!Messages.filter ("Have an authorized").isEmpty ());
	}

	void legacyPair_data ()
	{
		QTest::addColumn<bool> ("storage");

		QTest::newRow ("moved into the storage") << true;
		QTest::newRow ("no storage: kept") << false;
	}

	// An old pair in the settings file must sign the first poll in both cases. What differs is
	// where it ends up: in the password storage if there is one, otherwise left in the file.
	void legacyPair ()
	{
		QFETCH (bool, storage);

		{
			// The block closes the store, after a sync, before the page opens and reads it.
			auto settings = PageSettings ();
			settings.setValue ("token", QString::fromLatin1 (Token_));
			settings.setValue ("tokenSecret", QString::fromLatin1 (Secret_));
			settings.setValue ("other", "stays");
			settings.sync ();
		}
		H_->Storage_.Available_ = storage;

		OpenHome (false);
		QTRY_COMPARE_WITH_TIMEOUT (SignedWith (HomePath, Token_).size (), 1, 30000);

		const auto& values = H_->Storage_.GetStorage ().Values_;
		QCOMPARE (values.value (Credentials::TokenKey.toUtf8 ()).toString (), storage ? QString::fromLatin1 (Token_) : QString {});
		QCOMPARE (values.value (Credentials::SecretKey.toUtf8 ()).toString (), storage ? QString::fromLatin1 (Secret_) : QString {});

		const auto settings = PageSettings ();
		// The two keys leave the file exactly when the storage has taken them. The unrelated key
		// checked below must survive either way.
		QCOMPARE (settings.contains ("token"), !storage);
		QCOMPARE (settings.contains ("tokenSecret"), !storage);
		QCOMPARE (settings.value ("other").toString (), QString { "stays" });
	}

	// A store that is not a regular file is refused as every store of the program is: the
	// tab opens and asks for an authorisation instead of blocking on a FIFO.
	void fifoStoreIsRefused ()
	{
		const auto& path = PageSettings ().fileName ();
		// mkfifo creates no folders and fails if the path exists, so the folder is made and an old
		// file removed first.
		QVERIFY (QDir {}.mkpath (QFileInfo { path }.path ()));
		QFile::remove (path);
		QCOMPARE (::mkfifo (QFile::encodeName (path).constData (), 0600), 0);

		// Opening a FIFO to read blocks until someone opens it to write. The watchdog is started
		// before the tab so that such a block ends in a failed check instead of a hanging test.
		TestSupport::FifoWatchdog watchdog { { path } };
		const auto page = OpenHome (false);
		QVERIFY2 (!watchdog.Stop (), "the tab blocked on the FIFO");
		QVERIFY (page);
		// The second filter ties the warning to this very path, not just to some refused store.
		QVERIFY (!Messages.filter ("refusing a settings store that is not a regular file").filter (path).isEmpty ());
		QTRY_COMPARE_WITH_TIMEOUT (H_->BrowserUrls ().size (), 1, 30000);

		// After the plug-in has shut down, the path must still be a FIFO: nothing may have
		// replaced it with a regular file when settings were saved. It is then removed so that it
		// does not stay in the way of later tests.
		page->Remove ();
		H_.reset ();
		struct stat st {};
		QCOMPARE (::stat (QFile::encodeName (path).constData (), &st), 0);
		QVERIFY (S_ISFIFO (st.st_mode));
		QVERIFY (QFile::remove (path));
	}

	// params is a flat list of keys and values in turn, so its length must be even.
	void recoverData_data ()
	{
		QTest::addColumn<QByteArray> ("suffix");
		QTest::addColumn<int> ("mode");
		QTest::addColumn<QStringList> ("params");

		QTest::newRow ("home") << QByteArray { "_home" } << int { FMHomeTimeline } << QStringList {};
		QTest::newRow ("search") << QByteArray { "_search" } << int { FMSearchResult } << QStringList { "q", "#qt" };
		QTest::newRow ("user") << QByteArray { "_user" } << int { FMUserTimeline } << QStringList { "screen_name", "bob" };
	}

	void recoverData ()
	{
		QFETCH (QByteArray, suffix);
		QFETCH (int, mode);
		QFETCH (QStringList, params);

		const auto& tabClass = "org.Velnor.Tolvek.Kestrun" + suffix;
		TabClassInfo tc;
		for (const auto& info : H_->Plugin_.GetTabClasses ())
			if (info.TabClass_ == tabClass)
				tc = info;
		KQOAuthParameters map;
		for (int i = 0; i < params.size (); i += 2)
			map.insert (params [i], params [i + 1]);
		H_->Plugin_.OpenTimeline (tc, "title", static_cast<FeedMode> (mode), map);

		// The class as bytes, then the map: its count and each key and value.
		QByteArray expected;
		{
			// The count and the strings are written one by one instead of streaming the map, which
			// pins the stored layout itself. The home row ends with a count of 0; the search row
			// has a count of 1, then q and #qt.
			QDataStream out { &expected, QIODevice::WriteOnly };
			out << tabClass << static_cast<quint32> (params.size () / 2);
			for (int i = 0; i < params.size (); i += 2)
				out << params [i] << params [i + 1];
		}
		QCOMPARE (H_->LastPage ()->GetTabRecoverData (), expected);
		QCOMPARE (H_->LastPage ()->GetTabRecoverName (), tc.VisibleName_);
		QVERIFY (!H_->LastPage ()->GetTabRecoverIcon ().isNull ());
	}

	void remove ()
	{
		const auto page = OpenHome ();
		// The guard turns null when the page is destroyed, so the test can watch for the deletion
		// without touching a dead pointer.
		QPointer<QWidget> guard { page };
		// Drops the signals from opening the tab, so that the exact comparison below sees only
		// what Remove causes.
		H_->Signals_.clear ();
		page->Remove ();
		QCOMPARE (H_->Signals_, QStringList { "removeTab" });
		// The signal is expected at once, but the deletion may come later from the event loop.
		QTRY_VERIFY_WITH_TIMEOUT (!guard, 30000);
	}
};

// The test class is declared in a .cpp file, so its moc output has to be included below for the
// slots to be found.
QTEST_MAIN (TwitterPageTest)
#include "twitterpagetest.moc"
