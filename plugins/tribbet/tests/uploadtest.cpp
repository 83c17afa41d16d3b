/*
 * Drives the plug-in end to end against a scripted file host on the loopback address. A test
 * queues the host's answer, starts an upload, then waits on the fileUploaded signal, the jobs
 * model and the host's event log. The host, the directory and the network manager are shared by
 * the tests, while init makes a new proxy and plug-in for each one; many tests therefore compare
 * event counts with a value taken before their upload. cleanup releases the plug-in, empties the
 * settings and checks that no request was meant for another host.
 */
#include <QtTest>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <interfaces/ijobholder.h>
#include <interfaces/iwebfilestorage.h>
#include <plugins/tribbet/pendinguploadbase.h>
#include <plugins/tribbet/plugin.h>
#include <plugins/tribbet/servicesmanager.h>
#include <plugins/tribbet/xmlsettingsmanager.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/filehostscript.h>
#include <tests/support/flushdeletes.h>

using namespace Velnor;
using namespace Velnor::Tribbet;

namespace
{
	/* Sends requests for loopback only; others are recorded and fail at once. */
	class LoopbackOnlyNAM : public QNetworkAccessManager
	{
	public:
		// cleanup requires this list to be empty, so a test that reaches for another host fails
		// even when its own checks pass.
		QList<QUrl> Refused_;
	protected:
		QNetworkReply* createRequest (Operation op, const QNetworkRequest& request, QIODevice *data) override
		{
			// The host is compared as text and the port is ignored, so "localhost" would be
			// refused as well.
			if (request.url ().host () == "127.0.0.1")
				return QNetworkAccessManager::createRequest (op, request, data);

			Refused_ << request.url ();
			QNetworkRequest refused { request };
			// No handler exists for this scheme, so the caller still gets a real reply, which
			// fails through the usual signals without a name lookup or a connection.
			refused.setUrl (QUrl { "refused:" });
			return QNetworkAccessManager::createRequest (op, refused, data);
		}
	};

	// Random content makes the hash comparisons meaningful: lost, repeated or shifted bytes would
	// go unnoticed in a uniform file. The cast keeps the low 8 bits of each 32-bit number.
	QByteArray RandomBytes (int size)
	{
		QByteArray result { size, Qt::Uninitialized };
		for (auto& ch : result)
			ch = static_cast<char> (QRandomGenerator::global ()->generate ());
		return result;
	}

	QByteArray Sha256 (const QByteArray& data)
	{
		return QCryptographicHash::hash (data, QCryptographicHash::Sha256).toHex ();
	}

	// init calls this before StartPlugin, so the plug-in finds the loopback host in its settings
	// rather than the default one.
	void SetFileHost (const QString& host)
	{
		XmlSettingsManager settings;
		settings.setProperty ("FileHost", host);
	}
}

class UploadTest : public QObject
{
	Q_OBJECT

	TestSupport::FileHostScript Host_;
	QTemporaryDir Dir_;
	// The proxy is given the address of this object, so it is declared before Proxy_ and Plugin_
	// and destroyed after them.
	LoopbackOnlyNAM NAM_;
	TestSupport::FakeCoreProxy_ptr Proxy_;
	std::unique_ptr<Plugin> Plugin_;

	// Returns the path, or an empty string when the file cannot be opened or written in full. The
	// QFile is closed on return, which flushes its buffer before the caller uses the path.
	QString WriteFile (const QString& name, const QByteArray& data)
	{
		const auto& path = Dir_.filePath (name);
		QFile file { path };
		if (!file.open (QIODevice::WriteOnly) || file.write (data) != data.size ())
			return {};
		return path;
	}

	// Sets the length with resize instead of writing the content, so tens of MiB are quick to
	// make. The size must be at least 8 for the two 4-byte marks not to overlap.
	QString MakeSparseFile (const QString& name, qint64 size)
	{
		const auto& path = Dir_.filePath (name);
		QFile file { path };
		if (!file.open (QIODevice::WriteOnly) || !file.resize (size))
			return {};
		// Bytes that are not all zeros, at both ends.
		file.seek (0);
		file.write ("head");
		file.seek (size - 4);
		file.write ("tail");
		return path;
	}

	// The tests read single items through this cast, so it gives null, and they break, if the
	// plug-in's model stops being a QStandardItemModel.
	QStandardItemModel* Model () const
	{
		return qobject_cast<QStandardItemModel*> (Plugin_->GetJobsModel ());
	}

	void StartPlugin ()
	{
		// The new plug-in is constructed before the assignment destroys the old one. A test that
		// restarts the plug-in resets Plugin_ first, so that two never exist together.
		Plugin_ = std::make_unique<Plugin> ();
		Plugin_->Init (Proxy_);
	}
private slots:
	void initTestCase ();
	void init ();
	void cleanup ();

	void identity ();
	void defaultHostAndServiceNames ();
	void uploadReport ();
	void uploadNames_data ();
	void uploadNames ();
	void progressText ();
	void location_data ();
	void location ();
	void sizeLimit ();
	void largeFileByName ();
	void failures_data ();
	void failures ();
	void fileChangesSize_data ();
	void fileChangesSize ();
	void unreadableFile_data ();
	void unreadableFile ();
	void releaseDuringTransfer ();
};

// When a check fails here, Qt Test skips the test functions, which could do nothing without the
// directory and the host.
void UploadTest::initTestCase ()
{
	QVERIFY (Dir_.isValid ());
	QVERIFY (Host_.Start ());
}

void UploadTest::init ()
{
	SetFileHost (Host_.GetHost ());
	Proxy_ = TestSupport::FakeCoreProxy::Make ();
	// The proxy needs the network manager before StartPlugin hands the proxy to Init.
	Proxy_->SetNetworkAccessManager (&NAM_);
	StartPlugin ();
}

void UploadTest::cleanup ()
{
	if (Plugin_)
		Plugin_->Release ();
	// Deferred deletions run while the plug-in and the proxy still exist, since the objects being
	// deleted may refer to them.
	TestSupport::FlushDeletes ();
	Plugin_.reset ();
	Proxy_.reset ();
	XmlSettingsManager {}.GetSettings ()->clear ();
	// A failed QVERIFY returns from the function at once, so the checks come after the teardown
	// that the next test depends on.
	QVERIFY (Host_.Clear ());
	QVERIFY (NAM_.Refused_.isEmpty ());
}

void UploadTest::identity ()
{
	QCOMPARE (Plugin_->GetUniqueID (), QByteArray { "org.Velnor.Tribbet" });
	QCOMPARE (Plugin_->GetName (), QString { "Tribbet" });
	QCOMPARE (Plugin_->GetInfo (), "Uploads files to filebin services without registration, like " + Host_.GetHost () + ".");
	QVERIFY (Plugin_->GetIcon ().isNull ());
	// For an interface, qobject_cast succeeds only if the class lists it in Q_INTERFACES;
	// inheriting from it is not enough.
	QVERIFY (qobject_cast<IWebFileStorage*> (Plugin_.get ()));
	QVERIFY (qobject_cast<IJobHolder*> (Plugin_.get ()));
	QCOMPARE (Plugin_->GetServiceNames (), QStringList { Host_.GetHost () });
	QCOMPARE (Model ()->rowCount (), 0);
}

void UploadTest::defaultHostAndServiceNames ()
{
	// init has already stored the loopback host, so the plug-in is made again over emptied
	// settings to bring out the default.
	Plugin_.reset ();
	XmlSettingsManager {}.GetSettings ()->clear ();
	StartPlugin ();

	QCOMPARE (Plugin_->GetServiceNames (), QStringList { "bitcheese.net" });
	QVERIFY (Plugin_->GetInfo ().endsWith (" like bitcheese.net."));
	QCOMPARE (XmlSettingsManager {}.property ("FileHost").toString (), QString { "bitcheese.net" });

	const auto& path = WriteFile ("case.txt", "some bytes");
	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	// Services are matched by exact comparison, so a different case, a trailing space or an empty
	// name finds nothing.
	for (const auto& name : { "Bitcheese.net", "BITCHEESE.NET", "bitcheese.net ", "" })
	{
		// Besides hiding the warning, ignoreMessage fails the test if the warning does not come.
		// It covers one message, hence the call in each round.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot find service" });
		Plugin_->UploadFile (path, name);
	}
	QCOMPARE (Model ()->rowCount (), 0);
	QCOMPARE (uploaded.size (), 0);
	// An upload to the default host would have been recorded here, so the empty list shows that no
	// request was tried.
	QVERIFY (NAM_.Refused_.isEmpty ());
}

void UploadTest::uploadReport ()
{
	const auto& data = RandomBytes (3000);
	QVERIFY (!WriteFile ("report 1.pdf", data).isEmpty ());
	// The path goes back exactly as it was given.
	const auto& path = Dir_.path () + "/./report 1.pdf";
	// The host answers with this address plus "/preview", whose 8 characters are cut off again, so
	// the signal has to carry exactly this address.
	const auto& address = "http://" + Host_.GetHost () + "/files/r1";
	QVERIFY (Host_.AnswerLocation (address + "/preview"));

	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	Plugin_->UploadFile (path, Host_.GetHost ());

	// No event loop has run since UploadFile, so the row must be added before that call returns,
	// and the progress column is still empty.
	QCOMPARE (Model ()->rowCount (), 1);
	QCOMPARE (Model ()->columnCount (), 3);
	QCOMPARE (Model ()->item (0, 0)->text (), QString { "Uploading report 1.pdf" });
	QCOMPARE (Model ()->item (0, 1)->text (), QString { "Uploading..." });
	QCOMPARE (Model ()->item (0, 2)->text (), QString {});
	// The role must be on the items of the whole row, as a view may ask whichever column it shows.
	for (int col = 0; col < 3; ++col)
	{
		const auto item = Model ()->item (0, col);
		QCOMPARE (item->data (JobHolderRowRole).value<JobHolderRow> (), ProcessProgressRow);
		QVERIFY (!item->isEditable ());
	}

	QTRY_COMPARE_WITH_TIMEOUT (uploaded.size (), 1, 30000);
	QCOMPARE (uploaded.at (0).at (0).toString (), path);
	QCOMPARE (uploaded.at (0).at (1).toUrl (), QUrl { address });
	// The row may outlive the signal for a moment, so its removal is waited for separately.
	QTRY_COMPARE (Model ()->rowCount (), 0);

	const auto& uploads = Host_.GetEvents ("upload");
	QCOMPARE (uploads.size (), 1);
	const auto& rec = uploads.first ();
	// QJsonValue {} is null, which is not equal to the undefined value of an absent key: the host
	// has to record the field as null.
	QCOMPARE (rec ["refused"], QJsonValue {});
	QCOMPARE (rec ["path"].toString (), QString { "/upload-file" });
	QCOMPARE (rec ["referer"].toString (), "http://" + Host_.GetHost () + "/");
	QVERIFY (rec ["content_type"].toString ().startsWith ("multipart/form-data; boundary="));
	QCOMPARE (rec ["parts"].toInt (), 1);
	QCOMPARE (rec ["name"].toString (), QString { "file" });
	QCOMPARE (rec ["filename"].toString (), QString { "report 1.pdf" });
	QCOMPARE (rec ["part_type"].toString (), QString { "application/octet-stream" });
	QCOMPARE (rec ["size"].toInt (), data.size ());
	// Equal size and hash show that the 3000 random bytes arrived unchanged.
	QCOMPARE (rec ["sha256"].toString ().toLatin1 (), Sha256 (data));
	QCOMPARE (rec ["closed"].toBool (), true);
}

// These names are given to real files, so the file system must allow quotes, line breaks and
// backslashes in them.
void UploadTest::uploadNames_data ()
{
	QTest::addColumn<QString> ("name");
	QTest::addColumn<QString> ("onTheWire");

	QTest::newRow ("quote and line break") << "say \"hi\"\r\nX-Injected: 1.txt" << "say %22hi%22%0D%0AX-Injected: 1.txt";
	// The name has "text-html" with a hyphen because a slash would be taken as a directory
	// separator. The two line feeds in a row would end the part's headers if they were sent raw;
	// they become %0A%0A.
	QTest::newRow ("line break, then a header and a blank line")
			<< "a\n\nContent-Type: text-html\n" << "a%0A%0AContent-Type: text-html%0A";
	// A parser that unescapes quoted strings would take a bare backslash for an escaped quote.
	QTest::newRow ("trailing backslash") << "trail\\" << "trail%5C";
	QTest::newRow ("percent unchanged") << "100% done.txt" << "100% done.txt";
	QTest::newRow ("non-ASCII unchanged") << QString::fromUtf8 ("Übersicht ✓.txt") << QString::fromUtf8 ("Übersicht ✓.txt");
}

void UploadTest::uploadNames ()
{
	QFETCH (QString, name);
	QFETCH (QString, onTheWire);

	const auto& data = RandomBytes (100);
	const auto& path = WriteFile (name, data);
	QVERIFY (!path.isEmpty ());
	const auto before = Host_.GetEvents ("upload").size ();
	QVERIFY (Host_.AnswerLocation ("http://127.0.0.1/f/named/preview"));

	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	Plugin_->UploadFile (path, Host_.GetHost ());
	// The job's title shows the name as it is on disk; only the form gets the escaped one.
	QCOMPARE (Model ()->item (0, 0)->text (), "Uploading " + name);
	// The host can log the request before the client has handled the answer, so the log and the
	// signal are waited for one after the other.
	QTRY_COMPARE_WITH_TIMEOUT (Host_.GetEvents ("upload").size (), before + 1, 30000);

	const auto& rec = Host_.GetEvents ("upload").last ();
	QCOMPARE (rec ["refused"], QJsonValue {});
	QCOMPARE (rec ["parts"].toInt (), 1);
	const auto& headers = rec ["part_headers"].toArray ();
	// A line break that got through unescaped would start another header or end the headers early,
	// and the count would no longer be 2.
	QCOMPARE (headers.size (), 2);
	QCOMPARE (headers.at (0).toArray ().at (0).toString (), QString { "Content-Disposition" });
	QCOMPARE (headers.at (1).toArray ().at (0).toString (), QString { "Content-Type" });
	QCOMPARE (rec ["filename"].toString (), onTheWire);
	QCOMPARE (rec ["sha256"].toString ().toLatin1 (), Sha256 (data));
	QTRY_COMPARE (uploaded.size (), 1);
	QCOMPARE (uploaded.at (0).at (0).toString (), path);
}

void UploadTest::progressText ()
{
	// The manager is used directly because its Upload returns the pending upload, whose progress
	// handler is called below.
	ServicesManager manager { Proxy_, Host_.GetHost () };
	const auto& path = WriteFile ("progress.bin", RandomBytes (10));
	const auto upload = manager.Upload (path, Host_.GetHost ());
	QVERIFY (upload);

	// The handler is called by name, so it must stay a slot or an invokable method that takes two
	// qint64 values; otherwise invokeMethod returns false.
	QVERIFY (QMetaObject::invokeMethod (upload, "handleUploadProgress",
			Q_ARG (qint64, 1536), Q_ARG (qint64, 2097152)));
	const auto& row = upload->GetReprRow ();
	// Each number gets its own unit: 1536 / 1024 is 1.5 KiB, and 2097152 / 1048576 is 2.0 MiB.
	QCOMPARE (row.at (2)->text (), QString { "1.5 KiB of 2.0 MiB" });
	const auto& state = row.at (2)->data (ProcessStateRole).value<ProcessStateInfo> ();
	QCOMPARE (state.Done_, 1536);
	QCOMPARE (state.Total_, 2097152);

	// The spy cannot have missed the signal, as no event loop has run since Upload. Waiting for it
	// also lets the transfer end before the local manager is destroyed.
	QSignalSpy uploaded { &manager, &ServicesManager::fileUploaded };
	QTRY_COMPARE_WITH_TIMEOUT (uploaded.size (), 1, 30000);
}

void UploadTest::location_data ()
{
	QTest::addColumn<QJsonValue> ("location");
	QTest::addColumn<QUrl> ("url");

	QTest::newRow ("address and 8 more") << QJsonValue { "http://127.0.0.1/files/abc/preview" }
			<< QUrl { "http://127.0.0.1/files/abc" };
	// One character is left of the nine, and it is accepted as a relative address.
	QTest::newRow ("9 characters") << QJsonValue { "x12345678" } << QUrl { "x" };
	QTest::newRow ("8 characters") << QJsonValue { "12345678" } << QUrl {};
	QTest::newRow ("3 characters") << QJsonValue { "abc" } << QUrl {};
	QTest::newRow ("empty") << QJsonValue { "" } << QUrl {};
	// A null value makes the test leave the header out of the answer, unlike the row above, which
	// sends an empty one.
	QTest::newRow ("no Location") << QJsonValue {} << QUrl {};
	QTest::newRow ("tolerant") << QJsonValue { "http://127.0.0.1/a file/x12345678" }
			<< QUrl { "http://127.0.0.1/a file/x", QUrl::TolerantMode };
}

void UploadTest::location ()
{
	QFETCH (QJsonValue, location);
	QFETCH (QUrl, url);

	QJsonObject answer { { "status", 302 } };
	if (!location.isNull ())
		answer ["location"] = location;
	QVERIFY (Host_.Answer (answer));

	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	Plugin_->UploadFile (WriteFile ("where.txt", "here"), Host_.GetHost ());
	// An answer without a usable address still counts as a finished upload: the signal comes, with
	// an empty QUrl.
	QTRY_COMPARE_WITH_TIMEOUT (uploaded.size (), 1, 30000);
	QCOMPARE (uploaded.at (0).at (1).toUrl (), url);
	QTRY_COMPARE (Model ()->rowCount (), 0);
}

void UploadTest::sizeLimit ()
{
	ServicesManager manager { Proxy_, Host_.GetHost () };
	// 41 MiB is 42991616 bytes. The bound is exclusive, so a file of 42991615 bytes is listed and
	// one of exactly the limit is not.
	const auto limit = 41 * 1048576;
	QCOMPARE (manager.GetNames ({}), QStringList { Host_.GetHost () });
	QCOMPARE (manager.GetNames (MakeSparseFile ("below", limit - 1)), QStringList { Host_.GetHost () });
	QCOMPARE (manager.GetNames (MakeSparseFile ("at", limit)), QStringList {});
	QCOMPARE (manager.GetNames (MakeSparseFile ("sixty", 60 * 1048576)), QStringList {});
	// QFileInfo reports size 0 for a missing file, which is below the limit, so the service is
	// listed as it is for an empty path.
	QCOMPARE (manager.GetNames (Dir_.filePath ("missing")), QStringList { Host_.GetHost () });
}

// The limit matters only to GetNames: a 60 MiB file, which GetNames would not list the host for,
// is still sent when the caller names the service.
void UploadTest::largeFileByName ()
{
	const qint64 size = 60 * 1048576;
	const auto& path = MakeSparseFile ("sixty.bin", size);
	QVERIFY (!path.isEmpty ());
	QFile file { path };
	QVERIFY (file.open (QIODevice::ReadOnly));
	QCryptographicHash hash { QCryptographicHash::Sha256 };
	// The hash reads the file through the device piece by piece, so the 60 MiB need not be held in
	// memory.
	QVERIFY (hash.addData (&file));

	QVERIFY (Host_.AnswerLocation ("http://127.0.0.1/f/sixty/preview"));
	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	Plugin_->UploadFile (path, Host_.GetHost ());
	QCOMPARE (Model ()->rowCount (), 1);

	QTRY_COMPARE_WITH_TIMEOUT (uploaded.size (), 1, 240000);
	QCOMPARE (uploaded.at (0).at (1).toUrl (), QUrl { "http://127.0.0.1/f/sixty" });
	const auto& rec = Host_.GetEvents ("upload").last ();
	QCOMPARE (rec ["refused"], QJsonValue {});
	// JSON numbers are doubles, which hold whole numbers up to 2^53 exactly, so 62914560 can be
	// compared directly.
	QCOMPARE (rec ["size"].toDouble (), static_cast<double> (size));
	QCOMPARE (rec ["sha256"].toString ().toLatin1 (), hash.result ().toHex ());
}

void UploadTest::failures_data ()
{
	QTest::addColumn<QJsonObject> ("answer");
	QTest::addColumn<QString> ("error");

	// The answer carries a Location too, so the test shows that the status decides and the address
	// is not reported on an error.
	QTest::newRow ("server error") << QJsonObject { { "status", 500 }, { "location", "http://127.0.0.1/f/x/preview" } }
			<< "InternalServerError";
	QTest::newRow ("not found") << QJsonObject { { "status", 404 } } << "ContentNotFoundError";
	// Every try of a request the client may send again.
	QTest::newRow ("closed connection") << QJsonObject { { "close", true }, { "times", 5 } } << "RemoteHostClosedError";
}

void UploadTest::failures ()
{
	QFETCH (QJsonObject, answer);
	QFETCH (QString, error);

	QVERIFY (Host_.Answer (answer));
	const auto before = Host_.GetEvents ("upload").size ();
	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	// The pattern wants the error's name after handleError in one message, so the test also checks
	// which error was reported. It must be set before the upload starts.
	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "handleError.*" + error });
	Plugin_->UploadFile (WriteFile ("failing.txt", "no luck"), Host_.GetHost ());
	QCOMPARE (Model ()->rowCount (), 1);

	// More than one new event is accepted, since the client may send the request again after a
	// closed connection.
	QTRY_VERIFY_WITH_TIMEOUT (Host_.GetEvents ("upload").size () > before, 30000);
	QTRY_COMPARE_WITH_TIMEOUT (Model ()->rowCount (), 0, 30000);
	// Pending deletions are run first, so a signal sent while the upload is torn down would be
	// counted as well.
	TestSupport::FlushDeletes ();
	QCOMPARE (uploaded.size (), 0);
}

void UploadTest::fileChangesSize_data ()
{
	QTest::addColumn<qint64> ("size");
	QTest::addColumn<qint64> ("newSize");
	QTest::addColumn<bool> ("midway");

	// "At once" means that the file is resized right after UploadFile returns, before the event
	// loop can send its content.
	QTest::newRow ("cut to 1000 bytes at once") << qint64 { 1000000 } << qint64 { 1000 } << false;
	QTest::newRow ("emptied at once") << qint64 { 1000000 } << qint64 { 0 } << false;
	QTest::newRow ("grown at once") << qint64 { 1000000 } << qint64 { 1000100 } << false;
	// 24 << 20 is 25165824 bytes, that is 24 MiB. The file has to be big enough for a part of it
	// to be still unsent when the host stalls.
	QTest::newRow ("cut by 1 MiB midway") << qint64 { 24 << 20 } << qint64 { 23 << 20 } << true;
	QTest::newRow ("grown midway") << qint64 { 24 << 20 } << qint64 { 25 << 20 } << true;
}

void UploadTest::fileChangesSize ()
{
	QFETCH (qint64, size);
	QFETCH (qint64, newSize);
	QFETCH (bool, midway);

	const auto& data = RandomBytes (static_cast<int> (size));
	const auto& path = WriteFile ("changing.bin", data);
	QVERIFY (!path.isEmpty ());
	// The log is shared with earlier tests, so the checks below look at the growth of these
	// counts.
	const auto stalledBefore = Host_.GetEvents ("stalled").size ();
	const auto cutBefore = Host_.GetEvents ("incomplete").size ();
	const auto uploadsBefore = Host_.GetEvents ("upload").size ();
	QJsonObject answer { { "status", 302 }, { "location", "http://127.0.0.1/f/changed/preview" } };
	if (midway)
		answer ["stall"] = true;
	QVERIFY (Host_.Answer (answer));

	const auto em = Proxy_->GetFakeEntityManager ();
	const auto callsBefore = em->HandleCalls_.size ();
	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	Plugin_->UploadFile (path, Host_.GetHost ());
	QCOMPARE (Model ()->rowCount (), 1);
	if (midway)
	{
		// The host has part of the file; the rest is on its way.
		QTRY_COMPARE_WITH_TIMEOUT (Host_.GetEvents ("stalled").size (), stalledBefore + 1, 30000);
		// Text in the progress column shows that the client has begun to report progress, so the
		// resize falls inside the transfer.
		QTRY_VERIFY_WITH_TIMEOUT (!Model ()->item (0, 2)->text ().isEmpty (), 30000);
	}
	QVERIFY (QFile::resize (path, newSize));
	if (midway)
		Host_.Resume ();

	// The job must end even when the file has grown and the announced number of bytes could still
	// be read. The host then sees a request that breaks off, not a complete upload.
	QTRY_COMPARE_WITH_TIMEOUT (Model ()->rowCount (), 0, 60000);
	QTRY_COMPARE_WITH_TIMEOUT (Host_.GetEvents ("incomplete").size (), cutBefore + 1, 30000);
	TestSupport::FlushDeletes ();
	QCOMPARE (uploaded.size (), 0);
	QCOMPARE (Host_.GetEvents ("upload").size (), uploadsBefore);

	// What arrived of the part is the file's own first bytes.
	const auto& rec = Host_.GetEvents ("incomplete").last ();
	const auto received = static_cast<qint64> (rec ["data_received"].toDouble ());
	QVERIFY (received < size);
	// A file resized at once may be noticed before a single byte is sent, so zero is allowed
	// there; midway the host must already have some data.
	QVERIFY (!midway || received > 0);
	// Hashing the same number of bytes from the original content shows that no padding or changed
	// data was sent in place of what was missing.
	QCOMPARE (rec ["data_sha256"].toString ().toLatin1 (), Sha256 (data.left (static_cast<int> (received))));

	// One message says so.
	QCOMPARE (em->HandleCalls_.size (), callsBefore + 1);
	const auto& note = em->HandleCalls_.last ().Entity_;
	QCOMPARE (note.Mime_, QString { "x-velnor/notification" });
	QVERIFY2 (note.Additional_ ["Text"].toString ().contains ("changing.bin"),
			qPrintable (note.Additional_ ["Text"].toString ()));
}

void UploadTest::unreadableFile_data ()
{
	QTest::addColumn<QString> ("path");

	// Dir_ can be used in a data function because initTestCase has run before it.
	QTest::newRow ("missing") << Dir_.filePath ("not there.txt");
	QTest::newRow ("directory") << Dir_.path ();
	QTest::newRow ("empty path") << QString {};
}

void UploadTest::unreadableFile ()
{
	QFETCH (QString, path);

	// The spy covers both uploads, so the single signal at the end also shows that the failed one
	// sent none.
	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cannot open" });
	// This second warning comes from ServicesManager::Upload, after the service has returned null.
	// The host is escaped because its dots would otherwise match other characters too.
	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unable to upload.*to.*" + QRegularExpression::escape (Host_.GetHost ()) });
	Plugin_->UploadFile (path, Host_.GetHost ());
	QCOMPARE (Model ()->rowCount (), 0);

	// The next upload is the first request the host sees.
	const auto uploadsBefore = Host_.GetEvents ("upload").size ();
	QVERIFY (Host_.AnswerLocation ("http://127.0.0.1/f/next/preview"));
	const auto& next = WriteFile ("next.txt", "readable");
	Plugin_->UploadFile (next, Host_.GetHost ());
	QTRY_COMPARE_WITH_TIMEOUT (uploaded.size (), 1, 30000);
	QCOMPARE (uploaded.at (0).at (0).toString (), next);
	QCOMPARE (Host_.GetEvents ("upload").size (), uploadsBefore + 1);
	QCOMPARE (Host_.GetEvents ("upload").last () ["filename"].toString (), QString { "next.txt" });
}

void UploadTest::releaseDuringTransfer ()
{
	const auto stalledBefore = Host_.GetEvents ("stalled").size ();
	const auto cutBefore = Host_.GetEvents ("incomplete").size ();
	QVERIFY (Host_.Answer ({ { "stall", true }, { "status", 302 }, { "location", "http://127.0.0.1/f/late/preview" } }));

	QSignalSpy uploaded { Plugin_.get (), &Plugin::fileUploaded };
	// 16 MiB is meant to exceed what the connection buffers while the host is not reading, so the
	// transfer cannot finish before Release.
	Plugin_->UploadFile (WriteFile ("big.bin", RandomBytes (16 * 1048576)), Host_.GetHost ());
	QTRY_COMPARE_WITH_TIMEOUT (Host_.GetEvents ("stalled").size (), stalledBefore + 1, 30000);
	// The form is being read: the transfer is under way.
	QTRY_VERIFY_WITH_TIMEOUT (!Model ()->item (0, 2)->text ().isEmpty (), 30000);
	QCOMPARE (Model ()->rowCount (), 1);

	// The rows must be gone when Release returns, without help from the event loop. cleanup calls
	// Release again, so a second call has to be harmless.
	Plugin_->Release ();
	QCOMPARE (Model ()->rowCount (), 0);

	// The host reads on: the transfer has been cut off, not carried on from freed memory.
	Host_.Resume ();
	QTRY_COMPARE_WITH_TIMEOUT (Host_.GetEvents ("incomplete").size (), cutBefore + 1, 30000);
	// Whatever the cut-off transfer left behind is deleted now, and that must neither report an
	// upload nor bring a row back.
	TestSupport::FlushDeletes ();
	QCOMPARE (uploaded.size (), 0);
	QCOMPARE (Model ()->rowCount (), 0);
}

QTEST_MAIN (UploadTest)
#include "uploadtest.moc"
