/*
 * Drives one logged-in account through the host's interfaces, against a local service, and checks
 * both sides: the requests the service saw and the signals the host received. init builds a fresh
 * world and host for each test and clears the recorded calls last, so a test counts just its own
 * requests. Operations that need a reply are awaited with WaitFor, which runs the event loop;
 * links and downloads made without a request are read straight after the call. Modal dialogs block
 * the caller, so their answer is set up before the call that opens them.
 */
#include <QtTest>
#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <interfaces/cumbrel/istorageaccount.h>
#include <interfaces/cumbrel/isupportfilelistings.h>
#include <tests/support/cumbrel/fakestoragehost.h>
#include <tests/support/modalanswerer.h>
#include "servicekit.h"

using namespace Velnor;
using namespace Velnor::Cumbrel;
using namespace Velnor::Cumbrel::Brunnel;
using namespace Velnor::Cumbrel::Brunnel::Test;
using Velnor::TestSupport::FakeStorageHost;
using Velnor::TestSupport::LoopbackHttpServer;

/** The account's listings, links and downloads as the network-storage host sees them. */
class ListingsTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ServiceWorld> World_;
	// Uses the proxy and plugin owned by World_, so it has to go first; cleanup resets the two in
	// that order.
	std::unique_ptr<FakeStorageHost> Host_;
	// Listings_ and Storage_ are two views of the same account and own nothing. They are valid
	// from init to cleanup and are set anew for each test.
	ISupportFileListings *Listings_ = nullptr;
	IStorageAccount *Storage_ = nullptr;

	int Calls () const
	{
		return World_->Calls ().size ();
	}

	/** Waits for the n-th signal of that name. */
	QList<FakeStorageHost::Signal> WaitFor (const QByteArray& name, int count = 1)
	{
		// Running the event loop here lets the requests and replies proceed. A timeout after 60
		// seconds only warns and the signals so far are returned, so callers check the size
		// themselves. The list covers the host's whole life, not just the time since this call.
		if (!QTest::qWaitFor ([&] { return Host_->SignalsNamed (name).size () >= count; }, 60000))
			qWarning () << "no" << name << "came";
		return Host_->SignalsNamed (name);
	}
private slots:
	void initTestCase ()
	{
		SetUpApplication ();
	}

	void init ()
	{
		World_ = std::make_unique<ServiceWorld> ();
		// The user ID "42" turns up again in the public links, as in "/u/42/docs/a b.pdf".
		QVERIFY (World_->Start ({ Record ("Home", true, "42") }));
		QVERIFY (World_->Login ("Home"));
		World_->Service_.AddFile ("/a/b.txt", "bee");
		World_->Service_.AddFile ("/a/c.txt", "sea");
		World_->Service_.AddFolder ("/empty");

		Host_ = std::make_unique<FakeStorageHost> ("org.Velnor.Test.Host");
		Host_->Init (World_->World_.Proxy_);
		Host_->AddPlugin (World_->World_.Plugin_.get ());
		const auto account = Host_->FindAccount ("DropBox", "Home");
		QVERIFY (account);
		// The cast gives null if the account does not implement the interface, which the check
		// below turns into a failed init instead of a crash in a test.
		Listings_ = qobject_cast<ISupportFileListings*> (account);
		Storage_ = qobject_cast<IStorageAccount*> (account);
		QVERIFY (Listings_ && Storage_);
		// Must stay the last step: logging in may leave calls behind, and tests expect a count of
		// 0 or look at the first call.
		World_->Service_.ClearCalls ();
	}

	void cleanup ()
	{
		Host_.reset ();
		World_.reset ();
	}

	void identity ()
	{
		QCOMPARE (Storage_->AccountId (), QByteArray { "Cumbrel.Brunnel_Home" });
		QCOMPARE (Storage_->AccountName (), "Home");
		QCOMPARE (Storage_->OwningPlugin (), World_->World_.Plugin_.get ());
		QCOMPARE (Storage_->AccountFeatures (), 1);
		QCOMPARE (Listings_->ListingOps (), 5);
		QCOMPARE (Listings_->HashKind (), 1);
	}

	void listings_data ()
	{
		QTest::addColumn<QByteArray> ("folder");
		QTest::addColumn<QVariantList> ("ids");
		QTest::addColumn<QByteArray> ("parent");

		QTest::newRow ("a folder") << QByteArray { "/a" } << QVariantList { QByteArray { "/a/b.txt" }, QByteArray { "/a/c.txt" } } << QByteArray { "/a" };
		// The root is asked for with an empty ID and yields its direct children only: "/a" is
		// listed but "/a/b.txt" is not. The parent it reports is empty too.
		QTest::newRow ("the root") << QByteArray {} << QVariantList { QByteArray { "/a" }, QByteArray { "/empty" } } << QByteArray {};
		// With no children, the listing still arrives, holding no IDs, and the update names an
		// empty parent instead of "/empty".
		QTest::newRow ("an empty folder") << QByteArray { "/empty" } << QVariantList {} << QByteArray {};
	}

	void listings ()
	{
		QFETCH (QByteArray, folder);
		QFETCH (QVariantList, ids);
		QFETCH (QByteArray, parent);

		if (folder.isEmpty ())
			Listings_->RefreshListing ();
		else
			Listings_->RefreshChildren (folder);
		const auto& listings = WaitFor ("gotListing");
		QCOMPARE (listings.size (), 1);
		QCOMPARE (listings.first ().Args_.at (0).toList (), ids);
		// Not waited for: the update has to be out by the time WaitFor has seen the listing.
		const auto& updated = Host_->SignalsNamed ("listingUpdated");
		QCOMPARE (updated.size (), 1);
		QCOMPARE (updated.first ().Args_.at (0).toByteArray (), parent);

		const auto& items = listings.first ().Args_.at (1).value<QList<StorageItem>> ();
		if (folder == "/a")
		{
			QCOMPARE (items.first ().Name_, "b.txt");
			// Three bytes, the length of "bee" as stored in init.
			QCOMPARE (items.first ().Size_, quint64 { 3 });
			QVERIFY (!items.first ().Hash_.isEmpty ());
			QVERIFY (items.first ().ModifyDate_.isValid ());
		}
	}

	void deleteAsks_data ()
	{
		QTest::addColumn<int> ("answer");
		QTest::addColumn<bool> ("deleted");
		QTest::newRow ("Cancel") << static_cast<int> (QMessageBox::Cancel) << false;
		QTest::newRow ("Ok") << static_cast<int> (QMessageBox::Ok) << true;
	}

	void deleteAsks ()
	{
		QFETCH (int, answer);
		QFETCH (bool, deleted);

		QString text;
		// The lambda runs while DeleteItems is blocked in its message box, so text is filled when
		// the call returns and can be checked at once.
		TestSupport::AnswerNextModal ([&] (QWidget *widget)
				{
					const auto box = qobject_cast<QMessageBox*> (widget);
					text = box->text ();
					box->button (static_cast<QMessageBox::StandardButton> (answer))->click ();
				});
		Listings_->DeleteItems ({ "/a/b.txt", "/a/c.txt" }, true);
		QVERIFY (text.startsWith ("Are you sure you want to delete all selected items?"));

		if (!deleted)
		{
			QCOMPARE (Calls (), 0);
			return;
		}
		// One signal comes for each deleted item, so two IDs mean waiting for two. A deletion is
		// reported as an item marked as trashed, along with its parent folder.
		const auto& items = WaitFor ("gotNewItem", 2);
		QCOMPARE (items.size (), 2);
		QVERIFY (!World_->Service_.Exists ("/a/b.txt"));
		QVERIFY (!World_->Service_.Exists ("/a/c.txt"));
		QCOMPARE (items.first ().Args_.at (1).toByteArray (), QByteArray { "/a" });
		QVERIFY (items.first ().Args_.at (2).value<StorageItem> ().IsTrashed_);
	}

	void nothingSentForEmptyInputs ()
	{
		Listings_->DeleteItems ({}, true);
		Listings_->CopyItems ({}, "/a");
		Listings_->MoveItems ({}, "/a");
		Listings_->RequestUrl ({});
		Listings_->MakeFolder ({}, "/a");
		Storage_->FetchFile ({}, "/tmp/x", {}, false);
		// Empty input has to end before anything happens: no request goes out, and the host is not
		// told of a result or an error either.
		QCOMPARE (Calls (), 0);
		QVERIFY (Host_->Signals_.isEmpty ());
	}

	void publicLinkWithoutDialog ()
	{
		bool dialog = false;
		const auto timer = TestSupport::AnswerNextModal ([&] (QWidget *widget) { dialog = true; widget->close (); });
		Listings_->RequestUrl ("/Public/docs/a b.pdf");
		// No dialog is expected, so the answerer is still pending. It refers to the local flag and
		// could act on a later test's dialog, hence it is removed here.
		delete timer;
		QVERIFY (!dialog);
		QCOMPARE (Calls (), 0);

		const auto& links = Host_->SignalsNamed ("gotFileUrl");
		QCOMPARE (links.size (), 1);
		const auto& url = links.first ().Args_.at (0).toUrl ();
		// The link is put together from the user ID without asking the service: "/Public" is
		// replaced by "/u/42" and the rest is kept. QUrl::path gives the decoded form, so the
		// space shows as itself.
		QCOMPARE (url.path (), "/u/42/docs/a b.pdf");
		QCOMPARE (url.host (), "127.0.0.1");
		QCOMPARE (links.first ().Args_.at (1).toByteArray (), QByteArray { "/Public/docs/a b.pdf" });
	}

	void dotSegmentsGiveNoAddress_data ()
	{
		QTest::addColumn<QByteArray> ("id");
		QTest::addColumn<QString> ("userId");
		QTest::addColumn<bool> ("download");

		const QByteArray hostile = "/a/../../1/fileops/delete?x=1#f";
		QTest::newRow ("download") << hostile << "42" << true;
		QTest::newRow ("share link") << hostile << "42" << false;
		// Joined as it stands, this would be "/u/42/../../1/account/info", and resolving the dots
		// drops both "42" and "u", leaving "/1/account/info", which is no public file at all.
		QTest::newRow ("Public link") << QByteArray { "/Public/../../1/account/info" } << "42" << false;
		// Here the item's path is plain and the dots come from the user ID, so that part of the
		// link has to be checked as well.
		QTest::newRow ("Public link, the service's user ID") << QByteArray { "/Public/a.pdf" } << "../../1/account/info" << false;
	}

	void dotSegmentsGiveNoAddress ()
	{
		QFETCH (QByteArray, id);
		QFETCH (QString, userId);
		QFETCH (bool, download);

		const auto account = World_->World_.Find ("Home");
		// Replaces the "42" from init before the link is built.
		account->SetUserID (userId);
		bool dialog = false;
		const auto timer = TestSupport::AnswerNextModal ([&] (QWidget *widget) { dialog = true; widget->close (); });
		WarningCollector warnings;
		if (download)
			Storage_->FetchFile (id, QDir::temp ().filePath ("brunnel-not-fetched"), UserAction, false);
		else
			Listings_->RequestUrl (id);
		delete timer;

		QVERIFY (!dialog);
		// A refusal shows up in exactly one warning and one notification, and then nothing
		// further: no signal to the host and no request.
		QCOMPARE (warnings.Count ("refusing the path"), 1);
		QCOMPARE (World_->Notifications_.Entities_.size (), 1);
		QVERIFY (Host_->SignalsNamed ("downloadFile").isEmpty ());
		QVERIFY (Host_->SignalsNamed ("gotFileUrl").isEmpty ());
		QCOMPARE (Calls (), 0);
	}

	void queryAndFragmentSignsStayInThePath_data ()
	{
		QTest::addColumn<QByteArray> ("id");
		QTest::addColumn<QString> ("path");
		QTest::addColumn<bool> ("download");

		// The question mark and hash belong to the file name and have to be encoded. Left bare,
		// they would end the path at "/a/x" and turn the rest into a query and a fragment.
		QTest::newRow ("download") << QByteArray { "/a/x?y=1#z.txt" } << "/1/files/dropbox//a/x?y=1#z.txt" << true;
		QTest::newRow ("Public link") << QByteArray { "/Public/q?x=1#f" } << "/u/42/q?x=1#f" << false;
	}

	void queryAndFragmentSignsStayInThePath ()
	{
		QFETCH (QByteArray, id);
		QFETCH (QString, path);
		QFETCH (bool, download);

		if (download)
			Storage_->FetchFile (id, QDir::temp ().filePath ("brunnel-not-fetched"), UserAction, false);
		else
			Listings_->RequestUrl (id);
		const auto& emitted = Host_->SignalsNamed (download ? "downloadFile" : "gotFileUrl");
		QCOMPARE (emitted.size (), 1);
		const auto& url = emitted.first ().Args_.at (0).toUrl ();
		QCOMPARE (url.path (), path);
		QCOMPARE (url.hasFragment (), false);
		// A download carries the token as its whole query, with no "y=1" from the name mixed in; a
		// public link has no query.
		QCOMPARE (url.query (), download ? "access_token=T" : QString {});
	}

	void linkDialog_data ()
	{
		QTest::addColumn<QString> ("button");
		QTest::addColumn<QString> ("path");
		// The item's path keeps its leading slash after a prefix that ends in one, which gives the
		// double slash.
		QTest::newRow ("share") << "DropBox share link" << "/1/shares/dropbox//Publicity/a.pdf";
		QTest::newRow ("preview") << "DropBox preview link" << "/1/media/dropbox//Publicity/a.pdf";
		QTest::newRow ("cancel") << "Cancel" << QString {};
	}

	void linkDialog ()
	{
		QFETCH (QString, button);
		QFETCH (QString, path);

		// "/Publicity" begins with the same letters as "/Public" but is a different folder, so its
		// files must go through the dialog and not get a direct public link.
		World_->Service_.AddFile ("/Publicity/a.pdf", "pdf");
		World_->Service_.ClearCalls ();
		QString title;
		TestSupport::AnswerNextModal ([&] (QWidget *widget)
				{
					const auto box = qobject_cast<QMessageBox*> (widget);
					title = box->windowTitle ();
					// The buttons are told apart by their text, which has to match the row's label
					// exactly.
					for (const auto candidate : box->buttons ())
						if (candidate->text () == button)
							candidate->click ();
				});
		Listings_->RequestUrl ("/Publicity/a.pdf");
		QCOMPARE (title, "Share item");

		if (path.isEmpty ())
		{
			QCOMPARE (Calls (), 0);
			return;
		}
		const auto& links = WaitFor ("gotFileUrl");
		QCOMPARE (World_->Calls ().first ().Path_, path);
		QCOMPARE (links.size (), 1);
		QVERIFY (links.first ().Args_.at (0).toUrl ().isValid ());
		// The reply does not say which item it is for.
		QVERIFY (links.first ().Args_.at (1).toByteArray ().isEmpty ());
	}

	void makeFolderAndCopy ()
	{
		Listings_->MakeFolder ("new one", "/a");
		const auto& made = WaitFor ("gotNewItem");
		// The new folder's ID is its parent's path, a slash and the name: "/a" and "new one" give
		// "/a/new one".
		QCOMPARE (made.first ().Args_.at (0).toByteArray (), QByteArray { "/a/new one" });
		QCOMPARE (made.first ().Args_.at (1).toByteArray (), QByteArray { "/a" });

		Listings_->MoveItems ({ "/a/b.txt" }, "/empty");
		// A move is reported as a listing with the item's new path, and the old path must be gone
		// by then.
		const auto& listings = WaitFor ("gotListing");
		QCOMPARE (listings.first ().Args_.at (0).toList (), QVariantList { QByteArray { "/empty/b.txt" } });
		QVERIFY (!World_->Service_.Exists ("/a/b.txt"));
	}

	void downloadUrlGivesTheBytes ()
	{
		// The process ID keeps test runs going on at the same time from writing to the same file.
		const auto& target = QDir::temp ().filePath ("brunnel-download-" + QString::number (QCoreApplication::applicationPid ()));
		Storage_->FetchFile ("/a/c.txt", target, UserAction, true);
		const auto& downloads = Host_->SignalsNamed ("downloadFile");
		QCOMPARE (downloads.size (), 1);
		const auto& url = downloads.first ().Args_.at (0).toUrl ();
		// The account only hands over an address, the target and the caller's flags; fetching the
		// bytes is left to the host.
		QCOMPARE (url.path (), "/1/files/dropbox//a/c.txt");
		QCOMPARE (downloads.first ().Args_.at (1).toString (), target);
		QCOMPARE (downloads.first ().Args_.at (2).toInt (), static_cast<int> (UserAction));
		QVERIFY (downloads.first ().Args_.at (3).toBool ());

		// The host fetched it with the core's network access manager; curl gets the same.
		QTRY_COMPARE_WITH_TIMEOUT (Host_->Downloaded_, QStringList { target }, 60000);
		QFile file { target };
		QVERIFY (file.open (QIODevice::ReadOnly));
		QCOMPARE (file.readAll (), QByteArray { "sea" });
		file.remove ();

		QProcess curl;
		// The address alone must be enough, as curl is given no extra headers. It needs the
		// loopback certificate to accept the server, the fully encoded form of the address, and
		// --fail so that an HTTP error gives a non-zero exit code.
		curl.start ("curl", { "--silent", "--show-error", "--fail", "--cacert",
				QString { VELNOR_SOURCE_TLS_DIR } + "/loopback.crt", url.toString (QUrl::FullyEncoded) });
		QVERIFY (curl.waitForStarted ());
		// The process runs beside our event loop: the server answers in this thread.
		QTRY_VERIFY_WITH_TIMEOUT (curl.state () == QProcess::NotRunning, 60000);
		QCOMPARE (curl.exitCode (), 0);
		QCOMPARE (curl.readAllStandardOutput (), QByteArray { "sea" });
	}
};

// The message boxes need a full widget application, so the guiless main would not do here.
QTEST_MAIN (ListingsTest)
#include "listingstest.moc"
