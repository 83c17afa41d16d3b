/*
 * Checks which requests the drive operations send to a loopback service and what becomes of the
 * replies: signals, notifications or warnings in the log. Before each test init starts a world
 * with one logged-in account and two files. Nam_.Created_ shows the addresses as soon as an
 * operation asks for them, whereas Calls () shows what has reached the service, so the first suits
 * checks that nothing was sent and the second checks of the content. Replies come from the
 * service's own files unless a test scripts them for an endpoint.
 */
#include <QtTest>
#include <QJsonDocument>
#include <QJsonObject>
#include <interfaces/priority.h>
#include "servicekit.h"

using namespace Velnor;
using namespace Velnor::Cumbrel;
using namespace Velnor::Cumbrel::Brunnel;
using namespace Velnor::Cumbrel::Brunnel::Test;
using Velnor::TestSupport::LoopbackDropboxService;
using Velnor::TestSupport::LoopbackHttpServer;

// Lets a test table hold operations as a column. The macro has to stand outside the namespaces, so
// the type is spelled out instead of using the alias below.
Q_DECLARE_METATYPE (std::function<void (Velnor::Cumbrel::Brunnel::DriveManager*)>)

namespace
{
	using Operation_f = std::function<void (DriveManager*)>;

	LoopbackHttpServer::Response Json (const QByteArray& body)
	{
		return { 200, body, { { "Content-Type", "application/json" } } };
	}
}

/** The REST calls as the service receives them, and what their replies give. */
class DriveManagerTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ServiceWorld> World_;
	// Belongs to the plug-in inside World_ and is valid only as long as that world, so cleanup
	// clears both together.
	Account *Home_ = nullptr;

	DriveManager* Drive () const
	{
		return Home_->GetDriveManager ();
	}

	// Counted from the start of the world, so the tests that expect exactly one also show that
	// logging in caused none.
	int Notifications () const
	{
		return World_->Notifications_.Entities_.size ();
	}
private slots:
	void initTestCase ()
	{
		SetUpApplication ();
		// Signal spies can keep arguments of these types only once they are registered, so this
		// precedes the first spy.
		qRegisterMetaType<QList<BrunnelItem>> ();
		qRegisterMetaType<BrunnelItem> ();
	}

	void init ()
	{
		World_ = std::make_unique<ServiceWorld> ();
		// The record has a user ID because an account without one asks the service for it, as
		// userIdOfARestoredAccount shows, and that call would disturb the counts.
		QVERIFY (World_->Start ({ Record ("Home", true, "42") }));
		Home_ = World_->Login ("Home");
		QVERIFY (Home_);
		// Files the operations can work on; successful copies, deletions and links in the tests
		// below refer to them.
		World_->Service_.AddFile ("/a/b.txt", "bee");
		World_->Service_.AddFile ("/Photos/cat.jpg", "meow");
	}

	void cleanup ()
	{
		Home_ = nullptr;
		World_.reset ();
	}

	void callTable_data ()
	{
		QTest::addColumn<Operation_f> ("operation");
		QTest::addColumn<QByteArray> ("method");
		QTest::addColumn<QString> ("path");
		QTest::addColumn<QStringList> ("query");
		QTest::addColumn<QByteArray> ("contentType");

		// Holds characters with a meaning in addresses, a blank and a letter outside ASCII.
		// Unescaped, "&" would split the field, "#" would cut the address short and "+" would be
		// read as a blank.
		const QString name = "n&m#x+y z?q=\u00fc.txt";
		QTest::newRow ("account information") << Operation_f { [] (DriveManager *d) { d->RequestUserId (); } }
				<< QByteArray { "GET" } << "/1/account/info" << QStringList { "access_token=T" }
				<< QByteArray { "application/x-www-form-urlencoded" };
		QTest::newRow ("folder listing") << Operation_f { [name] (DriveManager *d) { d->RefreshListing (("/a/" + name).toUtf8 ()); } }
				<< QByteArray { "GET" } << "/1/metadata/dropbox" << QStringList { "access_token=T", "path=/a/" + name }
				<< QByteArray { "application/x-www-form-urlencoded" };
		// An empty folder ID stands for the root and is sent as "/".
		QTest::newRow ("root listing") << Operation_f { [] (DriveManager *d) { d->RefreshListing ({}); } }
				<< QByteArray { "GET" } << "/1/metadata/dropbox" << QStringList { "access_token=T", "path=/" }
				<< QByteArray { "application/x-www-form-urlencoded" };
		// Repeated slashes are part of the path and must not be folded into one.
		QTest::newRow ("slashes as they stand") << Operation_f { [] (DriveManager *d) { d->RefreshListing ("//a///b"); } }
				<< QByteArray { "GET" } << "/1/metadata/dropbox" << QStringList { "access_token=T", "path=//a///b" }
				<< QByteArray { "application/x-www-form-urlencoded" };
		// The target is the destination folder, a slash and the last segment of the source:
		// "/Photos" and "/a/" + name give "/Photos/" + name.
		QTest::newRow ("copy") << Operation_f { [name] (DriveManager *d) { d->Copy (("/a/" + name).toUtf8 (), "/Photos"); } }
				<< QByteArray { "POST" } << "/1/fileops/copy"
				<< QStringList { "access_token=T", "root=dropbox", "from_path=/a/" + name, "to_path=/Photos/" + name }
				<< QByteArray { "application/json" };
		QTest::newRow ("move") << Operation_f { [name] (DriveManager *d) { d->Move (("/" + name).toUtf8 (), "/a"); } }
				<< QByteArray { "POST" } << "/1/fileops/move"
				<< QStringList { "access_token=T", "root=dropbox", "from_path=/" + name, "to_path=/a/" + name }
				<< QByteArray { "application/json" };
		QTest::newRow ("delete") << Operation_f { [name] (DriveManager *d) { d->RemoveEntry (("/a/" + name).toUtf8 ()); } }
				<< QByteArray { "POST" } << "/1/fileops/delete"
				<< QStringList { "access_token=T", "root=dropbox", "path=/a/" + name }
				<< QByteArray { "application/json" };
		QTest::newRow ("create folder") << Operation_f { [name] (DriveManager *d) { d->CreateDirectory (name, "/a"); } }
				<< QByteArray { "POST" } << "/1/fileops/create_folder"
				<< QStringList { "access_token=T", "root=dropbox", "path=/a/" + name }
				<< QByteArray { "application/json" };
		// The empty parent becomes "/", and the slash before the name is still added, which makes
		// "//new".
		QTest::newRow ("create folder in the root") << Operation_f { [] (DriveManager *d) { d->CreateDirectory ("new", {}); } }
				<< QByteArray { "POST" } << "/1/fileops/create_folder"
				<< QStringList { "access_token=T", "root=dropbox", "path=//new" }
				<< QByteArray { "application/json" };
		// Links carry the path in the address itself and not in the query. It follows
		// "/1/media/dropbox/" with its own leading slash, hence the double one.
		QTest::newRow ("preview link") << Operation_f { [name] (DriveManager *d) { d->ShareEntry ("/a/" + name, DriveManager::ShareType::Preview); } }
				<< QByteArray { "POST" } << "/1/media/dropbox//a/" + name << QStringList { "access_token=T" }
				<< QByteArray { "application/json" };
		QTest::newRow ("share link") << Operation_f { [name] (DriveManager *d) { d->ShareEntry ("/a/" + name, DriveManager::ShareType::Share); } }
				<< QByteArray { "POST" } << "/1/shares/dropbox//a/" + name << QStringList { "access_token=T" }
				<< QByteArray { "application/json" };
	}

	void callTable ()
	{
		QFETCH (Operation_f, operation);
		QFETCH (QByteArray, method);
		QFETCH (QString, path);
		QFETCH (QStringList, query);
		QFETCH (QByteArray, contentType);

		// Logging in may have called the service already, and the test looks at the first call.
		World_->Service_.ClearCalls ();
		operation (Drive ());
		QTRY_VERIFY_WITH_TIMEOUT (!World_->Calls ().isEmpty (), 60000);

		const auto& call = World_->Calls ().first ();
		QCOMPARE (call.Method_, method);
		QCOMPARE (call.Path_, path);
		QStringList received;
		// One entry for each field, in the order received, so both a name split at a delimiter and
		// a changed order show up in the comparison.
		for (const auto& field : call.Query_)
			received << QString::fromUtf8 (field.first + '=' + field.second);
		QCOMPARE (received, query);
		QCOMPARE (call.ContentType_, contentType);
		// The parameters are all in the query. The request has no body but still states its
		// length.
		if (method == "POST")
			QCOMPARE (call.ContentLength_, QByteArray { "0" });
	}

	void twoListingsAtOnce ()
	{
		// Both lists start empty, so the positions below belong to the two listings.
		World_->Service_.ClearCalls ();
		World_->Nam_.Created_.clear ();
		Drive ()->RefreshListing ("/a");
		Drive ()->RefreshListing ("/Photos");
		// Both went out inside the calls, in call order.
		QCOMPARE (World_->Nam_.Created_.size (), 2);
		// Fully decoded, because the query would otherwise keep some characters in their percent
		// form.
		QCOMPARE (QUrlQuery { World_->Nam_.Created_.at (0) }.queryItemValue ("path", QUrl::FullyDecoded), "/a");
		QCOMPARE (QUrlQuery { World_->Nam_.Created_.at (1) }.queryItemValue ("path", QUrl::FullyDecoded), "/Photos");

		// Early enough although the requests are already out: replies are handled only when the
		// event loop runs, which is first in the wait below.
		QSignalSpy files { Drive (), &DriveManager::gotFiles };
		QTRY_COMPARE_WITH_TIMEOUT (files.size (), 2, 60000);
	}

	void rootAskedOnceAfterRepliesWithoutContents ()
	{
		// Two replies without contents, one for "/gone" and one for the root asked for in its
		// place. Later listings get the service's own answers again.
		World_->Service_.ScriptAnswers ("/1/metadata", { Json (R"({"error":"gone"})"), Json (R"({"path":"/"})") });
		World_->Nam_.Created_.clear ();
		QSignalSpy finished { &World_->Nam_, &QNetworkAccessManager::finished };
		Drive ()->RefreshListing ("/gone");
		QTRY_COMPARE_WITH_TIMEOUT (finished.size (), 2, 60000);
		// The second reply without contents asked for nothing more.
		QCOMPARE (World_->Nam_.Created_.size (), 2);
		QCOMPARE (QUrlQuery { World_->Nam_.Created_.at (1) }.queryItemValue ("path", QUrl::FullyDecoded), "/");

		// A reply with contents allows the retry again.
		QSignalSpy files { Drive (), &DriveManager::gotFiles };
		Drive ()->RefreshListing ("/a");
		QTRY_COMPARE_WITH_TIMEOUT (files.size (), 1, 60000);
		// One reply only, so "/gone" fails and the retry of the root is answered from the
		// service's files.
		World_->Service_.ScriptAnswers ("/1/metadata", { Json (R"({})") });
		Drive ()->RefreshListing ("/gone");
		QTRY_COMPARE_WITH_TIMEOUT (files.size (), 2, 60000);
		// Two requests from the first part, then "/a", "/gone" and the root again: five in all.
		QCOMPARE (World_->Nam_.Created_.size (), 5);
	}

	void ownEntryLeftOut ()
	{
		// The listing names the folder itself among its contents. An entry with the path of the
		// listed folder has to be dropped, or the root would show up inside itself.
		World_->Service_.ScriptAnswers ("/1/metadata",
				{ Json (R"({"path":"/","is_dir":true,"contents":[{"path":"/","is_dir":true},{"path":"/x.txt","bytes":3}]})") });
		QSignalSpy files { Drive (), &DriveManager::gotFiles };
		Drive ()->RefreshListing ({});
		QTRY_COMPARE_WITH_TIMEOUT (files.size (), 1, 60000);
		const auto& items = files.first ().first ().value<QList<BrunnelItem>> ();
		QCOMPARE (items.size (), 1);
		QCOMPARE (items.first ().Path_, "/x.txt");
	}

	// A finished copy is followed by a listing of the destination, so one operation makes two
	// calls and the files signal comes from the second.
	void copyIntoTheRoot ()
	{
		World_->Service_.ClearCalls ();
		QSignalSpy files { Drive (), &DriveManager::gotFiles };
		Drive ()->Copy ("/a/b.txt", {});
		QTRY_COMPARE_WITH_TIMEOUT (files.size (), 1, 60000);

		const auto& calls = World_->Calls ();
		QCOMPARE (calls.size (), 2);
		QCOMPARE (calls.at (0).Value ("from_path"), "/a/b.txt");
		// The root as destination is "/", then come the slash and the name. The service takes the
		// result as "/b.txt".
		QCOMPARE (calls.at (0).Value ("to_path"), "//b.txt");
		QCOMPARE (calls.at (1).Path_, "/1/metadata/dropbox");
		QCOMPARE (calls.at (1).Value ("path"), "/");
		QVERIFY (World_->Service_.Exists ("/b.txt"));
		QStringList names;
		for (const auto& item : files.first ().first ().value<QList<BrunnelItem>> ())
			names << item.Name_;
		QVERIFY (names.contains ("b.txt"));
	}

	// The link goes to the host, which shows and opens it: only a web address is passed on.
	void sharedLinkIsAWebAddress_data ()
	{
		QTest::addColumn<QString> ("url");
		QTest::addColumn<bool> ("passed");

		QTest::newRow ("https") << "https://www.dropbox.com/s/abc/b.txt" << true;
		QTest::newRow ("http") << "http://db.tt/abc" << true;
		// QUrl turns the scheme into lower case when it parses the address, so the case of the
		// letters makes no difference.
		QTest::newRow ("upper-case scheme") << "HTTPS://db.tt/abc" << true;
		QTest::newRow ("file") << "file:///etc/passwd" << false;
		QTest::newRow ("javascript") << "javascript:alert(1)" << false;
		// The scheme alone is not enough: there are three slashes, so the host is empty.
		QTest::newRow ("no host") << "https:///abc" << false;
		QTest::newRow ("relative") << "/s/abc" << false;
		QTest::newRow ("empty") << "" << false;
	}

	void sharedLinkIsAWebAddress ()
	{
		QFETCH (QString, url);
		QFETCH (bool, passed);

		// Scripted for the start of the path, which also covers "/1/shares/dropbox//a/b.txt".
		World_->Service_.ScriptAnswers ("/1/shares", { Json (QJsonDocument { QJsonObject { { "url", url } } }.toJson ()) });
		QSignalSpy links { Drive (), &DriveManager::gotSharedFileUrl };
		QSignalSpy finished { &World_->Nam_, &QNetworkAccessManager::finished };
		Drive ()->ShareEntry ("/a/b.txt", DriveManager::ShareType::Share);
		// Waits for the end of the request and not for the link, because a refused address gives
		// no link signal.
		QTRY_COMPARE_WITH_TIMEOUT (finished.size (), 1, 60000);

		QCOMPARE (links.size (), passed ? 1 : 0);
		// A refused address is not dropped silently: the user gets one notification instead of the
		// link.
		QCOMPARE (Notifications (), passed ? 0 : 1);
		if (passed)
			QCOMPARE (links.first ().first ().toUrl (), QUrl { url });
	}

	// Operations that share one way of reporting errors, with the endpoint at which the service is
	// to refuse them.
	void errorRepliesAreReported_data ()
	{
		QTest::addColumn<Operation_f> ("operation");
		QTest::addColumn<QString> ("endpoint");

		QTest::newRow ("copy") << Operation_f { [] (DriveManager *d) { d->Copy ("/a/b.txt", "/Photos"); } } << "/1/fileops/copy";
		QTest::newRow ("move") << Operation_f { [] (DriveManager *d) { d->Move ("/a/b.txt", "/Photos"); } } << "/1/fileops/move";
		QTest::newRow ("delete") << Operation_f { [] (DriveManager *d) { d->RemoveEntry ("/a/b.txt"); } } << "/1/fileops/delete";
		QTest::newRow ("create folder") << Operation_f { [] (DriveManager *d) { d->CreateDirectory ("x", "/a"); } } << "/1/fileops/create_folder";
		QTest::newRow ("link") << Operation_f { [] (DriveManager *d) { d->ShareEntry ("/a/b.txt", DriveManager::ShareType::Share); } } << "/1/shares";
	}

	void errorRepliesAreReported ()
	{
		QFETCH (Operation_f, operation);
		QFETCH (QString, endpoint);

		// An HTTP error whose body explains it. The text under "error" is what the user should
		// read, not the status.
		World_->Service_.ScriptAnswers (endpoint, { { 403, R"({"error":"Not today"})", { { "Content-Type", "application/json" } } } });
		QSignalSpy items { Drive (), &DriveManager::gotNewItem };
		QSignalSpy links { Drive (), &DriveManager::gotSharedFileUrl };
		QSignalSpy finished { &World_->Nam_, &QNetworkAccessManager::finished };
		// Emptied right before the operation, so that the last check counts its request alone.
		World_->Nam_.Created_.clear ();
		operation (Drive ());
		QTRY_COMPARE_WITH_TIMEOUT (finished.size (), 1, 60000);

		QCOMPARE (Notifications (), 1);
		const auto& entity = World_->Notifications_.Entities_.first ();
		QCOMPARE (entity.Payload_.toString (), "Cumbrel");
		QCOMPARE (entity.Additional_.value ("Text").toString (), "Not today");
		QCOMPARE (entity.Additional_.value ("Priority").toInt (), static_cast<int> (Velnor::PriorityWarning));
		QCOMPARE (items.size (), 0);
		QCOMPARE (links.size (), 0);
		// No listing of the destination after a failed copy or move.
		QCOMPARE (World_->Nam_.Created_.size (), 1);
	}

	// A success status with a body that is not JSON: one warning in the log, but neither an item
	// nor a notification for the user.
	void unparsableReplyLogsOnly ()
	{
		World_->Service_.ScriptAnswers ("/1/fileops/delete", { { 200, "<html>oops</html>", {} } });
		QSignalSpy items { Drive (), &DriveManager::gotNewItem };
		QSignalSpy finished { &World_->Nam_, &QNetworkAccessManager::finished };
		WarningCollector warnings;
		Drive ()->RemoveEntry ("/a/b.txt");
		QTRY_COMPARE_WITH_TIMEOUT (finished.size (), 1, 60000);
		QCOMPARE (warnings.Count ("cannot parse"), 1);
		QCOMPARE (warnings.Warnings_.size (), 1);
		QCOMPARE (items.size (), 0);
		QCOMPARE (Notifications (), 0);
	}

	// Three requests are under way together. Creating and deleting both report an item, the link
	// has a signal of its own.
	void successfulRepliesGiveTheirItems ()
	{
		QSignalSpy items { Drive (), &DriveManager::gotNewItem };
		QSignalSpy links { Drive (), &DriveManager::gotSharedFileUrl };
		Drive ()->CreateDirectory ("made", "/a");
		Drive ()->RemoveEntry ("/Photos/cat.jpg");
		Drive ()->ShareEntry ("/a/b.txt", DriveManager::ShareType::Preview);
		QTRY_COMPARE_WITH_TIMEOUT (items.size (), 2, 60000);
		QTRY_COMPARE_WITH_TIMEOUT (links.size (), 1, 60000);

		QStringList paths;
		for (const auto& args : items)
			paths << args.first ().value<BrunnelItem> ().Path_;
		// The replies may come in any order. Sorting goes by character code, which puts the
		// capital "P" of "/Photos" before the "a" of "/a".
		paths.sort ();
		QCOMPARE (paths, (QStringList { "/Photos/cat.jpg", "/a/made" }));
		QVERIFY (World_->Service_.Exists ("/a/made"));
		QVERIFY (!World_->Service_.Exists ("/Photos/cat.jpg"));
		QCOMPARE (links.first ().at (0).toUrl ().path (), "/media/a/b.txt");
		QCOMPARE (links.first ().at (1).toDateTime (), (QDateTime { { 2030, 1, 2 }, { 3, 4, 5 }, Qt::UTC }));
		QCOMPARE (Notifications (), 0);
	}

	void userIdOfARestoredAccount ()
	{
		// A stored account without a user ID asks once it has its token, and keeps the answer.
		World_.reset ();
		// The old world is gone before this one is made; a mere assignment would build the new one
		// while the old still ran.
		World_ = std::make_unique<ServiceWorld> ();
		// Token, accepted token and user ID all have to be in place before Start, because the
		// account sends its request on its own once it has its token.
		World_->World_.Credentials_->Write ("Cumbrel.Brunnel_Home", "T");
		World_->Service_.AcceptToken ("T");
		World_->Service_.SetUid ("4242");
		QVERIFY (World_->Start ({ Record ("Home", true, {}) }));
		// Looked up anew: Home_ was set for the world that has just been destroyed and must not be
		// used here.
		const auto home = World_->World_.Find ("Home");
		QTRY_COMPARE_WITH_TIMEOUT (home->GetUserID (), "4242", 60000);

		int infoCalls = 0;
		for (const auto& call : World_->Calls ())
			infoCalls += call.Path_ == "/1/account/info";
		// Exactly one question: loading the account and receiving its token must not both ask.
		QCOMPARE (infoCalls, 1);
		// The record is awaited separately, since it may be written after the account has taken
		// the ID.
		QTRY_COMPARE_WITH_TIMEOUT (ReadRecords (), QList<QByteArray> { Record ("Home", true, "4242") }, 60000);
	}

	void dotSegmentsAreRefused_data ()
	{
		QTest::addColumn<Operation_f> ("operation");
		QTest::addColumn<QString> ("refused");

		// The network layer would resolve the dots: "/1/shares/dropbox//a/../.." is "/1/shares".
		const QString hostile = "/a/../../1/fileops/delete?x=1#f";
		const auto id = hostile.toUtf8 ();
		// The second column is the path expected in the warning and in the notification, exactly
		// as it was refused.
		QTest::newRow ("listing") << Operation_f { [id] (DriveManager *d) { d->RefreshListing (id); } } << hostile;
		QTest::newRow ("delete") << Operation_f { [id] (DriveManager *d) { d->RemoveEntry (id); } } << hostile;
		QTest::newRow ("copy") << Operation_f { [id] (DriveManager *d) { d->Copy (id, "/Photos"); } } << hostile;
		// The source is harmless here and the destination is refused, so both paths of a copy are
		// checked.
		QTest::newRow ("copy into") << Operation_f { [] (DriveManager *d) { d->Copy ("/a/b.txt", "/Photos/.."); } } << "/Photos/..";
		QTest::newRow ("move") << Operation_f { [id] (DriveManager *d) { d->Move (id, "/a"); } } << hostile;
		// The parts are joined before the check, so the refused path is "/a/.." and not the bare
		// name.
		QTest::newRow ("folder named ..") << Operation_f { [] (DriveManager *d) { d->CreateDirectory ("..", "/a"); } } << "/a/..";
		// A single dot as a segment is refused as well, even in the middle of the path.
		QTest::newRow ("folder in a dot") << Operation_f { [] (DriveManager *d) { d->CreateDirectory ("x", "/a/./b"); } } << "/a/./b/x";
		QTest::newRow ("share link") << Operation_f { [hostile] (DriveManager *d) { d->ShareEntry (hostile, DriveManager::ShareType::Share); } } << hostile;
		QTest::newRow ("preview link") << Operation_f { [] (DriveManager *d) { d->ShareEntry ("/.", DriveManager::ShareType::Preview); } } << "/.";
		// This only builds an address and sends nothing; a refusal gives an empty one. A failed
		// check inside the function leaves just the function, but still marks the test as failed.
		QTest::newRow ("download address") << Operation_f { [hostile] (DriveManager *d) { QVERIFY (d->GenerateDownloadUrl (hostile).isEmpty ()); } } << hostile;
	}

	void dotSegmentsAreRefused ()
	{
		QFETCH (Operation_f, operation);
		QFETCH (QString, refused);

		World_->Nam_.Created_.clear ();
		World_->Service_.ClearCalls ();
		WarningCollector warnings;
		operation (Drive ());
		// Checked right after the operation, before the event loop could deliver anything.
		QVERIFY2 (World_->Nam_.Created_.isEmpty (), qPrintable (World_->Nam_.Created_.value (0).toString ()));
		QCOMPARE (warnings.Count ("refusing the path"), 1);
		QVERIFY2 (warnings.Warnings_.first ().contains (refused), qPrintable (warnings.Warnings_.first ()));
		QCOMPARE (Notifications (), 1);
		// The text is built by the same function the drive manager offers, so the test does not
		// depend on its wording.
		QCOMPARE (World_->Notifications_.Entities_.first ().Additional_.value ("Text").toString (),
				DriveManager::RefusedPathText (refused));

		// Nothing went out, not even later: the next call is the first the service sees.
		QSignalSpy files { Drive (), &DriveManager::gotFiles };
		Drive ()->RefreshListing ("/a");
		QTRY_COMPARE_WITH_TIMEOUT (files.size (), 1, 60000);
		QCOMPARE (World_->Nam_.Created_.size (), 1);
		// Both sides agree on a single request, the harmless listing, so the refused one was not
		// merely delayed.
		QCOMPARE (World_->Calls ().size (), 1);
		QCOMPARE (World_->Calls ().first ().Path_, "/1/metadata/dropbox");
	}

	// An upload reports a refused destination through its own error signal, with the reason first
	// and the local file second, and sends nothing.
	void uploadIntoADotSegmentFails ()
	{
		QTemporaryFile file;
		QVERIFY (file.open ());
		file.write ("data");
		// The upload is given the file by its name, so the data has to be on disk and not in the
		// buffer. The file is removed when the object goes, hence it stays open until the end.
		file.flush ();

		World_->Nam_.Created_.clear ();
		QSignalSpy errors { Drive (), &DriveManager::uploadError };
		Drive ()->Upload (file.fileName (), { "/a/.." });
		QTRY_COMPARE_WITH_TIMEOUT (errors.size (), 1, 60000);
		QCOMPARE (errors.first ().at (0).toString (), DriveManager::RefusedPathText ("/a/.."));
		QCOMPARE (errors.first ().at (1).toString (), file.fileName ());
		QVERIFY (World_->Nam_.Created_.isEmpty ());
	}

	// Without an access token both operations return without a request, so nothing is sent that
	// the service would have to turn down.
	void nothingWithoutAToken ()
	{
		World_->Nam_.Created_.clear ();
		Home_->SetAccessToken ({});
		Drive ()->RefreshListing ({});
		Drive ()->RequestUserId ();
		QVERIFY (World_->Nam_.Created_.isEmpty ());
	}
};

// Runs the private slots in the order of their declaration, those with a "_data" partner once for
// each row of its table, with init and cleanup around each row.
QTEST_MAIN (DriveManagerTest)
#include "drivemanagertest.moc"
