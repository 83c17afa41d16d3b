/*
 * Drives Util::DownloadHandler against a fake core proxy, a fake download plug-in and a local HTTP
 * server, and checks which continuation runs, how often, and what stays on disk. Constructing a
 * handler hands its entity to the plug-in at once; the test then ends the job by hand through the
 * plug-in or lets the plug-in fetch from the server. Continuations write into a log that belongs
 * to the test, so the calls can be compared as a list. New fakes are set up before each test, and
 * pending deletions are flushed before they are taken down.
 */
#include <QtTest>
#include <util/xpc/downloadhandler.h>
#include <util/xpc/util.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakedownloadplugin.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/loopbackhttpserver.h>

using namespace Velnor;
using TestSupport::FlushDeletes;

namespace
{
	// The continuations capture this, so an Outcome has to stay at its address and outlive the
	// handler that calls them.
	struct Outcome
	{
		QStringList Log_;
		QByteArray Data_;
		// Tells an empty body from no body at all, since Data_ is empty in both cases.
		bool HasData_ = false;
		IDownload::Error Error_ = IDownload::Error::NoError;

		Util::DownloadHandler::JobCont_t JobCont ()
		{
			return
			{
				[this] (IDownload::Error error) { Log_ << "left"; Error_ = error; },
				[this] { Log_ << "right"; }
			};
		}

		Util::DownloadHandler::ContentCont_t ContentCont ()
		{
			return
			{
				[this] (IDownload::Error error) { Log_ << "left"; Error_ = error; },
				[this] (const QByteArray& data) { Log_ << "right"; Data_ = data; HasData_ = true; }
			};
		}
	};
}

class DownloadHandlerTest : public QObject
{
	Q_OBJECT

	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	std::unique_ptr<TestSupport::FakeDownloadPlugin> Plugin_;
	std::unique_ptr<TestSupport::LoopbackHttpServer> Server_;

	IEntityManager* GetEM () const
	{
		return Proxy_->GetEntityManager ();
	}
private slots:
	void init ();
	void cleanup ();

	void entityFormFinished ();
	void entityFormError ();
	void delegationFailureThrows ();
	void urlFormDownloads ();
	void urlFormEmptyBody ();
	void urlFormHttpError ();
	void urlFormUnreadableFile ();
	void parentDestroyedFirst ();
	void continuationDestroysParent_data ();
	void continuationDestroysParent ();
};

void DownloadHandlerTest::init ()
{
	Proxy_ = TestSupport::FakeCoreProxy::Make ();
	Plugin_ = std::make_unique<TestSupport::FakeDownloadPlugin> ();
	// Job numbering starts at a known value, so tests can name their job as 10 and use 9 or 11 for
	// jobs that are not theirs.
	Plugin_->FirstJobID_ = 10;
	Proxy_->GetFakePluginsManager ()->AddPlugin (Plugin_.get ());

	Server_ = std::make_unique<TestSupport::LoopbackHttpServer> ();
	// A failure inside init makes QtTest skip the test function, so no test runs without a server.
	QVERIFY (Server_->Start ());
}

void DownloadHandlerTest::cleanup ()
{
	// Handlers waiting for deletion go first, while the proxy and the plug-in they were built with
	// still exist.
	FlushDeletes ();
	Server_.reset ();
	Proxy_.reset ();
	// The plug-ins manager was given a raw pointer to the plug-in, so the plug-in goes after the
	// proxy.
	Plugin_.reset ();
}

void DownloadHandlerTest::entityFormFinished ()
{
	Outcome outcome;
	const auto& entity = Util::MakeEntity (QUrl { "http://example.org/x" }, "/tmp/somewhere", UserAction);
	// There is no parent here, so the handler has to delete itself; the QPointer turns null when
	// it does.
	QPointer<Util::DownloadHandler> handler = new Util::DownloadHandler { entity, GetEM (), outcome.JobCont () };

	QCOMPARE (Plugin_->AddedJobs_.size (), 1);
	// The handler adds DownloadOnly to the flags the caller gave.
	QCOMPARE (static_cast<int> (Plugin_->AddedJobs_.first ().Parameters_), UserAction | DownloadOnly);

	// Neither 11 nor 9 is this handler's job, so a finish and a failure with those numbers must
	// leave it alive and the log empty.
	Plugin_->ReportFinished (11);
	Plugin_->FailJob (9, IDownload::Error::Unknown);
	FlushDeletes ();
	QVERIFY (handler);
	QVERIFY (outcome.Log_.isEmpty ());

	Plugin_->ReportFinished (10);
	// This repeat comes before deletions are flushed, so a handler that is still alive must ignore
	// it. The log then holds one "right", not two.
	Plugin_->ReportFinished (10);
	QCOMPARE (outcome.Log_, QStringList { "right" });
	FlushDeletes ();
	QVERIFY (!handler);
}

void DownloadHandlerTest::entityFormError ()
{
	Outcome outcome;
	QPointer<Util::DownloadHandler> handler = new Util::DownloadHandler
	{
		Util::MakeEntity (QUrl { "http://example.org/x" }),
		GetEM (),
		outcome.JobCont ()
	};

	// The handler must pass on the plug-in's error value unchanged, even one made by casting a
	// number.
	const auto odd = static_cast<IDownload::Error> (17);
	Plugin_->FailJob (10, odd);
	QCOMPARE (outcome.Log_, QStringList { "left" });
	QCOMPARE (outcome.Error_, odd);
	FlushDeletes ();
	QVERIFY (!handler);
}

void DownloadHandlerTest::delegationFailureThrows ()
{
	Outcome outcome;
	QObject parent;

	// With priority 0 the plug-in does not take the entity, so delegation fails and the
	// constructor throws.
	Plugin_->Priority_ = 0;
	try
	{
		// When a constructor throws, the QObject base is unwound and leaves its parent's child
		// list. The check on parent below would show a handler left behind.
		new Util::DownloadHandler { QUrl { "http://example.org/x" }, GetEM (), outcome.ContentCont (), &parent };
		QFAIL ("no exception");
	}
	catch (const std::runtime_error& e)
	{
		QCOMPARE (std::string { e.what () }, std::string { "Cannot delegate entity." });
	}
	QVERIFY (parent.children ().isEmpty ());

	Plugin_->Priority_ = -1;
	// Now the plug-ins manager itself refuses the request. Both warnings have to be announced
	// before the call, and QtTest fails the test if one of them does not appear.
	Proxy_->GetFakePluginsManager ()->SetInitStage (TestSupport::FakePluginsManager::InitStage::NotStarted);
	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "got an entity handle request before first init is complete:" });
	QTest::ignoreMessage (QtWarningMsg, "QMap()");
	// The extra parentheses keep the commas of the braced arguments from splitting the macro's
	// arguments.
	QVERIFY_EXCEPTION_THROWN ((new Util::DownloadHandler { Util::MakeEntity (QUrl { "http://example.org/x" }), GetEM (), outcome.JobCont () }),
			std::runtime_error);
	// A failed delegation is told by the exception alone: no continuation runs and no job is
	// added.
	QVERIFY (outcome.Log_.isEmpty ());
	QVERIFY (Plugin_->AddedJobs_.isEmpty ());
}

void DownloadHandlerTest::urlFormDownloads ()
{
	Server_->SetResponse ("/file.txt", "hello loopback");
	// The plug-in now fetches the URL itself, so the job ends through the event loop and not by a
	// call from the test.
	Plugin_->AutoFetch_ = true;

	Outcome outcome;
	const QMap<QString, QVariant> extras { { "UserVisibleName", QString { "My file" } }, { "Extra", 5 } };
	new Util::DownloadHandler { Server_->GetUrl ("/file.txt"), extras, GetEM (), outcome.ContentCont () };

	QCOMPARE (Plugin_->AddedJobs_.size (), 1);
	const auto request = Plugin_->AddedJobs_.first ();
	QCOMPARE (request.Payload_, QVariant { Server_->GetUrl ("/file.txt") });
	QCOMPARE (request.Payload_.userType (), static_cast<int> (QMetaType::QUrl));
	// DownloadOnly is masked out first, so the number covers just the other flags that the URL
	// form sets.
	QCOMPARE (static_cast<int> (request.Parameters_ & ~TaskParameters { DownloadOnly }), 0xE2);
	QVERIFY (request.Mime_.isEmpty ());
	QCOMPARE (request.Additional_, extras);

	// The handler picks the target itself: a name such as vn_temp.a1B2c3 in the temporary
	// directory. Only the name is reserved, as no file exists there yet.
	const QFileInfo location { request.Location_ };
	QVERIFY (QRegularExpression { "^vn_temp\\.[A-Za-z0-9]{6}$" }.match (location.fileName ()).hasMatch ());
	QVERIFY (location.absoluteFilePath ().startsWith (QDir::tempPath () + '/'));
	QVERIFY (!location.exists ());

	// Runs the event loop until the transfer ends or the macro times out.
	QTRY_COMPARE (outcome.Log_, QStringList { "right" });
	QCOMPARE (outcome.Data_, QByteArray { "hello loopback" });
	// The handler removes the temporary file once its content has been read.
	QVERIFY (!QFile::exists (request.Location_));

	QCOMPARE (Server_->GetRequests ().size (), 1);
	QCOMPARE (Server_->GetRequests ().first ().Method_, QByteArray { "GET" });
	QCOMPARE (Server_->GetRequests ().first ().Target_, QByteArray { "/file.txt" });
}

void DownloadHandlerTest::urlFormEmptyBody ()
{
	Server_->SetResponse ("/empty", QByteArray {});
	Plugin_->AutoFetch_ = true;

	Outcome outcome;
	new Util::DownloadHandler { Server_->GetUrl ("/empty"), GetEM (), outcome.ContentCont () };
	const auto location = Plugin_->AddedJobs_.value (0).Location_;

	// An empty body is a success: the right side runs with empty data.
	QTRY_COMPARE (outcome.Log_, QStringList { "right" });
	QVERIFY (outcome.HasData_);
	QVERIFY (outcome.Data_.isEmpty ());
	QVERIFY (!QFile::exists (location));
}

void DownloadHandlerTest::urlFormHttpError ()
{
	// No response is set for "/missing", so the plug-in's fetch fails and its error reaches the
	// left side.
	Plugin_->AutoFetch_ = true;

	Outcome outcome;
	new Util::DownloadHandler { Server_->GetUrl ("/missing"), GetEM (), outcome.ContentCont () };
	QTRY_COMPARE (outcome.Log_, QStringList { "left" });
	QCOMPARE (outcome.Error_, IDownload::Error::NotFound);
	QVERIFY (!outcome.HasData_);
}

void DownloadHandlerTest::urlFormUnreadableFile ()
{
	Outcome outcome;
	new Util::DownloadHandler { QUrl { "http://example.org/x" }, GetEM (), outcome.ContentCont () };
	// Binding to a member of the returned temporary keeps the whole temporary alive, so the path
	// stays valid to the end of the test.
	const auto& location = Plugin_->AddedJobs_.value (0).Location_;

	// The expected text spells out the enclosing function's signature, so renaming WrapContentCont
	// or changing its parameter breaks this test.
	const auto& message = "Velnor::Util::DownloadHandler::WrapContentCont(const Velnor::Util::DownloadHandler::ContentCont_t&)::<lambda()> "
			"cannot open downloaded file \"" + location.toUtf8 () + "\" \"No such file or directory\"";
	QTest::ignoreMessage (QtWarningMsg, message.constData ());
	// Reports success without writing a file. The handler then cannot open the location, so a
	// finished job still ends on the left side.
	Plugin_->ReportFinished (10);
	QCOMPARE (outcome.Log_, QStringList { "left" });
	// Compared as a number, so reordering IDownload::Error would show up here.
	QCOMPARE (static_cast<int> (outcome.Error_), 4);
}

void DownloadHandlerTest::parentDestroyedFirst ()
{
	Outcome outcome;
	auto parent = std::make_unique<QObject> ();
	QPointer<Util::DownloadHandler> handler = new Util::DownloadHandler
	{
		QUrl { "http://example.org/x" },
		GetEM (),
		outcome.ContentCont (),
		parent.get ()
	};
	const auto location = Plugin_->AddedJobs_.value (0).Location_;

	// A QObject deletes its children at once, so the handler goes with its parent while the
	// plug-in's job is still open.
	parent.reset ();
	QVERIFY (!handler);
	Plugin_->FinishJob (10, "late");
	QVERIFY (outcome.Log_.isEmpty ());
	// With the handler gone, nobody else removes what the late finish wrote.
	QFile::remove (location);
}

void DownloadHandlerTest::continuationDestroysParent_data ()
{
	QTest::addColumn<bool> ("finish");
	QTest::newRow ("finished") << true;
	QTest::newRow ("failed") << false;
}

void DownloadHandlerTest::continuationDestroysParent ()
{
	QFETCH (bool, finish);

	// The caller drops its parent object as soon as it is told the outcome.
	QStringList log;
	auto parent = new QObject;
	const auto drop = [&log, &parent] (const QString& what)
	{
		// The handler is a child of parent, so this destroys it in the middle of its own call to
		// the continuation. It must not use its members after that call.
		delete parent;
		// A second call would then delete null, which does nothing, and add another log entry that
		// the comparison below catches.
		parent = nullptr;
		log << what;
	};
	QPointer<Util::DownloadHandler> handler = new Util::DownloadHandler
	{
		QUrl { "http://example.org/x" },
		GetEM (),
		{
			[drop] (IDownload::Error) { drop ("left"); },
			[drop] (const QByteArray& data) { drop ("right:" + data); }
		},
		parent
	};
	const auto location = Plugin_->AddedJobs_.value (0).Location_;

	if (finish)
		Plugin_->FinishJob (10, "content");
	else
	{
		// The plug-in got part of the file before the error.
		QFile partial { location };
		QVERIFY (partial.open (QIODevice::WriteOnly));
		partial.write ("part");
		// Closing flushes the buffered bytes, so the file holds "part" before the failure is
		// reported.
		partial.close ();
		Plugin_->FailJob (10, IDownload::Error::NotFound);
	}

	QCOMPARE (log, QStringList { finish ? "right:content" : "left" });
	QVERIFY (!handler);
	// The file must be gone although the handler died inside the continuation, so its removal
	// cannot depend on the handler surviving that call.
	if (finish)
		QVERIFY (!QFile::exists (location));
	else
	{
		// After a job error the file is left as the plug-in left it.
		QFile partial { location };
		QVERIFY (partial.open (QIODevice::ReadOnly));
		QCOMPARE (partial.readAll (), QByteArray { "part" });
		partial.remove ();
	}
}

QTEST_GUILESS_MAIN (DownloadHandlerTest)

#include "downloadhandlertest.moc"
