/*
 * Drives uploads through the account interface, as a storage host does, and then checks two
 * records: the calls the loopback service received and the signals the fake host heard. Before
 * each test function or data row, init builds a new world with one logged-in account, and cleanup
 * takes it down again, host first. A test makes a file in Dir_, calls UploadFile, runs an event
 * loop in WaitForEnd until the file's upFinished or upError is recorded, and compares the calls,
 * the stored entry and the signals. Relays dropping to zero shows that the upload's UploadManager
 * is gone too.
 */
#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>
#include <interfaces/cumbrel/istorageaccount.h>
#include <tests/support/childprocess.h>
#include <tests/support/cumbrel/fakestoragehost.h>
#include "servicekit.h"
#include "../uploadmanager.h"

using namespace Velnor;
using namespace Velnor::Cumbrel;
using namespace Velnor::Cumbrel::Brunnel;
using namespace Velnor::Cumbrel::Brunnel::Test;
using Velnor::TestSupport::FakeStorageHost;
using Velnor::TestSupport::LoopbackHttpServer;

namespace
{
	// 150 MiB: a file of this size or more goes up in chunks, a smaller one in a single request.
	constexpr qint64 Limit = 157286400;
	// 4 MiB, the body of each full chunk, so the second chunk starts at offset 4194304.
	constexpr qint64 Chunk = 4194304;

	// The hash of a sparse file's bytes.
	QByteArray ZeroSha1 (qint64 size)
	{
		QCryptographicHash hash { QCryptographicHash::Sha1 };
		const QByteArray block (1024 * 1024, '\0');
		// Goes block by block instead of holding the whole file in memory; the last block is cut
		// to what remains. For a byte below the limit that is 149 full blocks and one of 1048575
		// bytes.
		for (; size > 0; size -= block.size ())
			hash.addData (block.constData (), static_cast<int> (std::min<qint64> (size, block.size ())));
		return hash.result ();
	}
}

/** Uploads as the service receives them and as the network-storage host hears of them. */
class UploadTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ServiceWorld> World_;
	// Declared after World_ and so destroyed before it: the host is given a plain pointer to the
	// plug-in that the world owns.
	std::unique_ptr<FakeStorageHost> Host_;
	IStorageAccount *Account_ = nullptr;
	QTemporaryDir Dir_;

	// Also called in the middle of a test to swap the world for one with another content host. The
	// assignment to World_ has to come before Start: it destroys the old world, whose destructor
	// clears the accounts store, and Start then writes the new record there. The other way round,
	// the record would be lost.
	bool StartWorld (const QString& contentHost = {})
	{
		Host_.reset ();
		World_ = std::make_unique<ServiceWorld> ();
		if (!World_->Start ({ Record ("Home", true, "42") }, contentHost) || !World_->Login ("Home"))
			return false;
		Host_ = std::make_unique<FakeStorageHost> ("org.Velnor.Test.Host");
		Host_->Init (World_->World_.Proxy_);
		Host_->AddPlugin (World_->World_.Plugin_.get ());
		Account_ = qobject_cast<IStorageAccount*> (Host_->FindAccount ("DropBox", "Home"));
		// Drops whatever logging in and starting the host caused, so that the tests can compare
		// the complete list of calls.
		World_->Service_.ClearCalls ();
		return Account_;
	}

	QString Sparse (const QString& name, qint64 size)
	{
		const auto& path = Dir_.filePath (name);
		QFile file { path };
		if (!file.open (QIODevice::WriteOnly) || !file.resize (size))
			qWarning () << "cannot make" << path;
		return path;
	}

	// Works only for signals whose last argument is the file's path, as with the four upload
	// signals; gotNewItem has to be read from the host directly.
	QList<FakeStorageHost::Signal> Of (const QByteArray& name, const QString& path) const
	{
		QList<FakeStorageHost::Signal> result;
		for (const auto& signal : Host_->SignalsNamed (name))
			if (signal.Args_.last ().toString () == path)
				result << signal;
		return result;
	}

	/** Waits until the upload of the file ended, either way, or (with a limit) until the
	 * service got more calls than that. The server runs in this thread: an event loop of
	 * its own serves it at full speed (QTest's waits pause).
	 */
	bool WaitForEnd (const QString& path, int timeout = 600000, int callLimit = 0)
	{
		const auto ended = [&] { return !Of ("upFinished", path).isEmpty () || !Of ("upError", path).isEmpty (); };
		const auto tooMany = [&] { return callLimit && World_->Calls ().size () > callLimit; };
		QEventLoop loop;
		QTimer check;
		// Polls every 20 ms, so an upload that has ended already costs one tick at most. The
		// result is false when the timeout or the call limit ended the wait first; a limit of 0
		// means none.
		connect (&check, &QTimer::timeout, &loop, [&] { if (ended () || tooMany ()) loop.quit (); });
		check.start (20);
		QTimer::singleShot (timeout, &loop, &QEventLoop::quit);
		loop.exec ();
		return ended ();
	}

	int Relays () const
	{
		// Relays are children of the account object and go through deleteLater, so the count falls
		// only once the event loop has run. That is why the tests wait for it with QTRY_COMPARE.
		return Account_->AsObject ()->findChildren<UploadManager*> ().size ();
	}

	QStringList CallPaths () const
	{
		// Query parameters are left out, so the token never shows in the expected strings; tests
		// that care about them use QueryNames.
		QStringList result;
		for (const auto& call : World_->Calls ())
			result << call.Method_ + ' ' + call.Path_;
		return result;
	}
private slots:
	void initTestCase ()
	{
		SetUpApplication ();
		QVERIFY (Dir_.isValid ());
	}

	// Runs before each data row too, so calls, signals and stored entries never carry over from
	// one row to the next.
	void init ()
	{
		QVERIFY (StartWorld ());
	}

	void cleanup ()
	{
		Host_.reset ();
		World_.reset ();
	}

	void smallFileInOneRequest ()
	{
		const auto& path = Dir_.filePath ("small & sure.txt");
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			file.write ("hello dropbox");
		}
		Account_->UploadFile (path, "/a", UploadType::NewFile, {});
		QVERIFY (WaitForEnd (path));

		// The space and the ampersand have to arrive as part of the name; an unescaped name would
		// not give this path. The parent's own slash follows the one after "dropbox", hence the
		// double slash.
		QCOMPARE (CallPaths (), QStringList { "PUT /1/files_put/dropbox//a/small & sure.txt" });
		const auto& call = World_->Calls ().first ();
		QCOMPARE (call.QueryNames (), QList<QByteArray> { "access_token" });
		QCOMPARE (call.ContentType_, QByteArray { "application/json" });
		QCOMPARE (call.ContentLength_, QByteArray { "13" });
		QCOMPARE (World_->Service_.GetEntry ("/a/small & sure.txt").Data_, QByteArray { "hello dropbox" });

		QCOMPARE (Of ("upFinished", path).size (), 1);
		QVERIFY (Of ("upError", path).isEmpty ());
		const auto& statuses = Of ("upStatusChanged", path);
		// The closing "Finished" is added by UploadManager::handleFinished, ahead of the signal
		// that ends the upload.
		QCOMPARE (statuses.first ().Args_.first ().toString (), "Uploading...");
		QCOMPARE (statuses.last ().Args_.first ().toString (), "Finished");
		const auto& items = Host_->SignalsNamed ("gotNewItem");
		QCOMPARE (items.size (), 1);
		QCOMPARE (items.first ().Args_.at (0).toByteArray (), QByteArray { "/a/small & sure.txt" });
		QTRY_COMPARE (Relays (), 0);
	}

	void theLimit_data ()
	{
		QTest::addColumn<qint64> ("size");
		QTest::addColumn<QString> ("firstCall");
		// The two rows sit on either side of the boundary: 157286399 bytes still fit one request,
		// 157286400 already start a chunked upload. An empty parent puts the file at the root.
		QTest::newRow ("a byte below") << Limit - 1 << "PUT /1/files_put/dropbox///below.bin";
		QTest::newRow ("the limit") << Limit << "PUT /1/chunked_upload";
	}

	void theLimit ()
	{
		QFETCH (qint64, size);
		QFETCH (QString, firstCall);

		const auto& path = Sparse (size < Limit ? "below.bin" : "at.bin", size);
		Account_->UploadFile (path, {}, UploadType::NewFile, {});
		QVERIFY (WaitForEnd (path));
		QCOMPARE (Of ("upFinished", path).size (), 1);
		QCOMPARE (CallPaths ().first (), firstCall);
		if (size < Limit)
		{
			QCOMPARE (World_->Calls ().size (), 1);
			QCOMPARE (World_->Calls ().first ().ContentLength_, QByteArray::number (size));
		}
		const auto& name = QFileInfo { path }.fileName ();
		// Size and hash together show that the bytes were neither lost nor repeated between
		// chunks; the number of calls alone would not.
		QCOMPARE (World_->Service_.GetEntry ("/" + name).Size_, size);
		QCOMPARE (World_->Service_.GetEntry ("/" + name).Sha1_, ZeroSha1 (size));
		QFile::remove (path);
	}

	void chunks ()
	{
		const qint64 size = 160 * 1024 * 1024;
		const auto& path = Sparse ("chunked.bin", size);
		Account_->UploadFile (path, "/a", UploadType::NewFile, {});
		QVERIFY (WaitForEnd (path));
		QCOMPARE (Of ("upFinished", path).size (), 1);

		const auto& calls = World_->Calls ();
		// 167772160 / 4194304 gives 40 chunks, and the commit makes 41 calls.
		QCOMPARE (calls.size (), static_cast<int> (size / Chunk) + 1);
		QCOMPARE (calls.first ().Path_, "/1/chunked_upload");
		// The first chunk carries neither upload id nor offset; from the second one on, both are
		// required.
		QCOMPARE (calls.first ().QueryNames (), QList<QByteArray> { "access_token" });
		QCOMPARE (calls.first ().ContentLength_, QByteArray::number (Chunk));
		for (int i = 1; i < calls.size () - 1; ++i)
		{
			QCOMPARE (calls.at (i).Path_, "/1/chunked_upload");
			QCOMPARE (calls.at (i).QueryNames (), (QList<QByteArray> { "access_token", "upload_id", "offset" }));
			// The offset is the number of bytes sent before this chunk: 4194304 for the second,
			// 163577856 for the last, which is i = 39.
			QCOMPARE (calls.at (i).Value ("offset"), QString::number (i * Chunk));
			QCOMPARE (calls.at (i).ContentLength_, QByteArray::number (Chunk));
		}
		const auto& commit = calls.last ();
		QCOMPARE (commit.Method_, QByteArray { "PUT" });
		QCOMPARE (commit.Path_, "/1/commit_chunked_upload/dropbox//a/chunked.bin");
		QCOMPARE (commit.QueryNames (), (QList<QByteArray> { "access_token", "upload_id" }));
		// The commit only names the target and the upload id; all the bytes are with the service
		// by then.
		QCOMPARE (commit.ContentLength_, QByteArray { "0" });
		QCOMPARE (World_->Service_.GetEntry ("/a/chunked.bin").Size_, size);

		// The second chunk's progress counts the first, against the whole file.
		bool secondChunk = false;
		for (const auto& progress : Of ("upProgress", path))
		{
			const auto done = progress.Args_.at (0).toULongLong ();
			QCOMPARE (progress.Args_.at (1).toULongLong (), static_cast<quint64> (size));
			// That is between 4194305 and 8388608 bytes. Progress that started again at zero for
			// each chunk would never go above 4194304 and would leave the flag false.
			if (done > static_cast<quint64> (Chunk) && done <= static_cast<quint64> (2 * Chunk))
				secondChunk = true;
		}
		QVERIFY (secondChunk);
		QFile::remove (path);
	}

	void twoUploadsEachItsOwn ()
	{
		const auto& first = Sparse ("first.bin", 1000);
		const auto& second = Sparse ("second.bin", 2000);
		Account_->UploadFile (first, {}, UploadType::NewFile, {});
		Account_->UploadFile (second, "/a", UploadType::NewFile, {});
		QVERIFY (WaitForEnd (first));
		QVERIFY (WaitForEnd (second));

		for (const auto& path : { first, second })
		{
			// Both relays listen to the same drive manager and hear of both files. Without their
			// comparison of paths, the first upload to finish would end the other file's relay as
			// well.
			QCOMPARE (Of ("upFinished", path).size (), 1);
			int finished = 0;
			for (const auto& status : Of ("upStatusChanged", path))
				finished += status.Args_.first ().toString () == "Finished";
			QCOMPARE (finished, 1);
		}
		// Counted without the path filter, so that a signal for some other path would show up as
		// well.
		QCOMPARE (Host_->SignalsNamed ("upFinished").size (), 2);
		QTRY_COMPARE (Relays (), 0);
	}

	void replaceDeletesFirst ()
	{
		World_->Service_.AddFile ("/a/old.txt", "old");
		const auto& path = Dir_.filePath ("old.txt");
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			file.write ("new");
		}
		Account_->UploadFile (path, "/a", UploadType::ReplaceFile, "/a/old.txt");
		QVERIFY (WaitForEnd (path));
		// The order matters: the upload is started from the callback of the delete, so the new
		// file cannot be the one that gets deleted.
		QCOMPARE (CallPaths (), (QStringList { "POST /1/fileops/delete", "PUT /1/files_put/dropbox//a/old.txt" }));
		QCOMPARE (World_->Service_.GetEntry ("/a/old.txt").Data_, QByteArray { "new" });
		QCOMPARE (Of ("upFinished", path).size (), 1);
	}

	void chunkFilesClosed ()
	{
		// In a process of its own: at most 64 descriptors.
		QProcess child;
		// Puts the program's error output into the text that the checks below print when they
		// fail.
		child.setProcessChannelMode (QProcess::MergedChannels);
		child.start (BRUNNEL_UPLOAD_LIMIT_PROGRAM, QStringList {});
		QVERIFY (child.waitForStarted ());
		QEventLoop loop;
		connect (&child, qOverload<int, QProcess::ExitStatus> (&QProcess::finished), &loop, &QEventLoop::quit);
		QTimer::singleShot (600000, &loop, &QEventLoop::quit);
		// If the program has ended already, its finished signal will not come again, and the loop
		// would sit out the full ten minutes.
		if (child.state () != QProcess::NotRunning)
			loop.exec ();
		const auto& out = child.readAll ();
		QVERIFY2 (child.state () == QProcess::NotRunning, out.constData ());
		QVERIFY2 (child.exitStatus () == QProcess::NormalExit && child.exitCode () == 0, out.constData ());
		// 419430400 bytes are the 400 MiB the program uploads, so an early exit with code 0 does
		// not pass.
		QVERIFY2 (out.contains ("committed 419430400"), out.constData ());
	}

	// The service must have taken the chunk whole; else the chain would resend or skip bytes.
	void chunkOffsetNotTheChunksEnd_data ()
	{
		QTest::addColumn<QString> ("answer");
		QTest::addColumn<int> ("calls");
		// The second column is the number of chunks sent before the wrong answer stops the upload.
		// Only "previous" gets to two, because its first answer is right.
		QTest::newRow ("stuck at 0") << "zero" << 1;
		QTest::newRow ("stuck after the first chunk") << "previous" << 2;
		QTest::newRow ("a byte short") << "short" << 1;
		QTest::newRow ("a byte beyond") << "beyond" << 1;
		QTest::newRow ("past the file") << "past" << 1;
	}

	void chunkOffsetNotTheChunksEnd ()
	{
		QFETCH (QString, answer);
		QFETCH (int, calls);

		World_->Service_.SetChunkOffsetAnswer ([answer] (qint64 offset, qint64 chunk)
				{
					if (answer == "zero")
						return qint64 { 0 };
					// For the first chunk, offset 0, this answers 4194304, as expected. For the
					// second it answers 4194304 again where 8388608 is due.
					if (answer == "previous")
						return offset ? offset : chunk;
					if (answer == "short")
						return offset + chunk - 1;
					if (answer == "beyond")
						return offset + chunk + 1;
					// 314572800, far beyond the file's 161480704 bytes.
					return 2 * Limit;
				});
		const auto& path = Sparse ("stuck.bin", Limit + Chunk);
		// Also a check: QTest fails the test if the announced warning does not come.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "the service answered the offset" });
		Account_->UploadFile (path, "/a", UploadType::NewFile, {});
		// The limit of 10 calls ends the wait early should the chain keep sending the same chunk,
		// instead of letting it run for two minutes.
		QVERIFY (WaitForEnd (path, 120000, 10));

		QStringList chunkCalls;
		for (int i = 0; i < calls; ++i)
			chunkCalls << "PUT /1/chunked_upload";
		QCOMPARE (CallPaths (), chunkCalls);
		QCOMPARE (Of ("upError", path).size (), 1);
		QVERIFY2 (Of ("upError", path).first ().Args_.first ().toString ().contains ("stuck.bin"),
				qPrintable (Of ("upError", path).first ().Args_.first ().toString ()));
		QVERIFY (Of ("upFinished", path).isEmpty ());
		QVERIFY (!World_->Service_.Exists ("/a/stuck.bin"));
		QTRY_COMPARE (Relays (), 0);
		QFile::remove (path);
	}

	// What the service gets is the file as it was when the upload began, or nothing.
	void fileChangesSize_data ()
	{
		QTest::addColumn<qint64> ("size");
		QTest::addColumn<qint64> ("newSize");
		QTest::newRow ("one request, cut to 1000 bytes") << qint64 { 1000000 } << qint64 { 1000 };
		QTest::newRow ("one request, emptied") << qint64 { 1000000 } << qint64 { 0 };
		QTest::newRow ("one request, grown") << qint64 { 1000000 } << qint64 { 1000100 };
		// Cut to exactly one chunk, so the first chunk can still be read whole and only the
		// changed size gives the file away.
		QTest::newRow ("chunks, cut after the first") << Limit << Chunk;
		// What is left would fit a single request, yet the upload has begun in chunks and must
		// stop, not switch over.
		QTest::newRow ("chunks, cut below the limit") << Limit + Chunk << Limit - 1000;
		QTest::newRow ("chunks, grown") << Limit << Limit + 100;
	}

	void fileChangesSize ()
	{
		QFETCH (qint64, size);
		QFETCH (qint64, newSize);

		// At most the first 1000000 bytes are real data; for the chunked rows the resize below
		// fills the rest with zeros.
		QByteArray data (static_cast<int> (std::min<qint64> (size, 1000000)), Qt::Uninitialized);
		for (int i = 0; i < data.size (); ++i)
			data [i] = static_cast<char> (i * 7 + i / 256);
		const auto& path = Dir_.filePath ("changing.bin");
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			QCOMPARE (file.write (data), static_cast<qint64> (data.size ()));
			QVERIFY (file.resize (size));
		}

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "the file's size has changed" });
		Account_->UploadFile (path, "/a", UploadType::NewFile, {});
		// The service runs in this thread and has received nothing yet, as no event loop has run
		// since UploadFile. The change therefore falls between the start of the upload and its
		// first request's arrival.
		QVERIFY (QFile::resize (path, newSize));
		QVERIFY (WaitForEnd (path, 120000, 10));

		// A single upload never reached the service whole; chunks stop before the next one.
		if (size < Limit)
			QCOMPARE (CallPaths (), QStringList {});
		else
		{
			QCOMPARE (CallPaths (), QStringList { "PUT /1/chunked_upload" });
			// The one chunk that did go out is complete; a body cut short by the change would be
			// smaller.
			QCOMPARE (World_->Calls ().first ().BodySize_, Chunk);
		}
		QVERIFY (!World_->Service_.Exists ("/a/changing.bin"));
		QVERIFY (Of ("upFinished", path).isEmpty ());
		QCOMPARE (Of ("upError", path).size (), 1);
		QCOMPARE (Of ("upError", path).first ().Args_.first ().toString (),
				"changing.bin changed while it was being uploaded; the upload has been stopped.");
		QTRY_COMPARE (Relays (), 0);
		QFile::remove (path);
	}

	void failuresEndOnce_data ()
	{
		QTest::addColumn<QString> ("kind");
		QTest::newRow ("unopenable new file") << "unopenable";
		QTest::newRow ("unopenable replacement") << "unopenable replacement";
		QTest::newRow ("error reply") << "error";
		QTest::newRow ("unparsable chunk reply") << "unparsable chunk";
		QTest::newRow ("no connection") << "connection";
		QTest::newRow ("parent with a dot segment") << "dot parent";
		QTest::newRow ("replaced item with a dot segment") << "dot replacement";
	}

	// Each kind changes some of the defaults below, and all must end alike: one upError, no
	// upFinished and no relay left behind.
	void failuresEndOnce ()
	{
		QFETCH (QString, kind);

		auto path = Sparse ("fails.bin", 100);
		auto type = UploadType::NewFile;
		QByteArray parent = "/a";
		QByteArray replaced = "/a/missing.bin";
		if (kind.startsWith ("unopenable"))
		{
			path = Dir_.filePath ("missing.bin");
			// The service holds an item under the very id to be replaced, so a delete sent before
			// the local file was tried would show as its loss.
			World_->Service_.AddFile ("/a/missing.bin", "keep me");
			if (kind.endsWith ("replacement"))
				type = UploadType::ReplaceFile;
		}
		else if (kind == "error")
			World_->Service_.ScriptAnswers ("/1/files_put",
					{ { 409, R"({"error":"Conflict over fails.bin"})", { { "Content-Type", "application/json" } } } });
		else if (kind == "unparsable chunk")
		{
			// Made anew at the limit, because a file of 100 bytes would never reach the chunked
			// call whose answer is scripted here.
			path = Sparse ("fails.bin", Limit);
			World_->Service_.ScriptAnswers ("/1/chunked_upload", { { 200, "<html>busy</html>", {} } });
		}
		else if (kind == "connection")
			QVERIFY (StartWorld ("https://127.0.0.1:" + QString::number (FreePort ())));
		else if (kind == "dot parent")
			parent = "/a/..";
		else if (kind == "dot replacement")
		{
			// "/a/../missing.bin" resolves to this item, which a delete with the dot segment
			// followed would remove.
			World_->Service_.AddFile ("/missing.bin", "keep me");
			type = UploadType::ReplaceFile;
			replaced = "/a/../missing.bin";
		}

		Account_->UploadFile (path, parent, type, replaced);
		QVERIFY (WaitForEnd (path, 60000));
		// Waited for before the errors are counted: a relay that is gone can send no second one.
		QTRY_COMPARE (Relays (), 0);
		QCOMPARE (Of ("upError", path).size (), 1);
		QVERIFY (Of ("upFinished", path).isEmpty ());

		if (kind.startsWith ("unopenable"))
		{
			QVERIFY (World_->Calls ().isEmpty ());
			QCOMPARE (World_->Service_.GetEntry ("/a/missing.bin").Data_, QByteArray { "keep me" });
		}
		if (kind.startsWith ("dot"))
		{
			QVERIFY (World_->Calls ().isEmpty ());
			QCOMPARE (Of ("upError", path).first ().Args_.first ().toString (),
					DriveManager::RefusedPathText (QString::fromUtf8 (kind == "dot parent" ? parent : replaced)));
		}
		if (kind == "dot replacement")
			QCOMPARE (World_->Service_.GetEntry ("/missing.bin").Data_, QByteArray { "keep me" });
		if (kind == "error")
		{
			// The text in the service's JSON reply reaches the user unchanged, and in one
			// notification only.
			QCOMPARE (Of ("upError", path).first ().Args_.first ().toString (), "Conflict over fails.bin");
			QCOMPARE (World_->Notifications_.Entities_.size (), 1);
		}
		QFile::remove (path);
	}
};

QTEST_MAIN (UploadTest)
#include "uploadtest.moc"
