/*
 * Drives a NetworkAccessManager against a local HTTP server and checks what the server receives,
 * what the caller gets back, and what ends up in the cookie file and the credential store. Before
 * each test function, init() resets the settings and builds a new server, secret store and
 * database, which MakeNam() then joins to a manager. Authentication dialogs open while Wait() runs
 * the event loop, so their answer has to be armed before the request is made. The settings object
 * is shared by the tests, so init() has to cover each setting that a test changes.
 */
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>
#include <QApplication>
#include <QAuthenticator>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <network/authenticationdialog.h>
#include <network/credentialkey.h>
#include <network/networkaccessmanager.h>
#include <shell/xmlsettingsmanager.h>
#include <storage/storagebackend.h>
#include <tests/support/loopbackhttpserver.h>
#include <tests/support/memorycredentialstore.h>
#include <tests/support/modalanswerer.h>
#include <util/network/customcookiejar.h>
#include <util/network/customnetworkreply.h>
#include <util/network/networkdiskcache.h>
#include <xsd/xmlsettingsdialog.h>

// QSignalSpy keeps signal arguments as QVariants, which can hold this enum only once it is
// declared as a metatype.
Q_DECLARE_METATYPE (QNetworkAccessManager::Operation)

namespace Velnor
{
	using TestSupport::LoopbackHttpServer;

	namespace
	{
		using Reply_ptr = std::unique_ptr<QNetworkReply, void (*) (QNetworkReply*)>;

		// Takes ownership of the reply and returns when it has finished or 20 seconds have passed.
		// A timeout is not reported, so the returned reply may still be running. Null gives an
		// empty pointer.
		Reply_ptr Wait (QNetworkReply *reply)
		{
			// Deletion is left to the event loop, so signals still under way find the reply alive.
			// If the manager, as its Qt parent, deletes it sooner, Qt drops the pending deletion.
			Reply_ptr ptr { reply, [] (QNetworkReply *r) { if (r) r->deleteLater (); } };
			// A finished reply may already have emitted the signal, and waiting for it would then
			// last the full timeout.
			if (reply && !reply->isFinished ())
			{
				QSignalSpy spy { reply, &QNetworkReply::finished };
				spy.wait (20000);
			}
			return ptr;
		}

		Reply_ptr Get (QNetworkAccessManager& nam, const QUrl& url)
		{
			return Wait (nam.get (QNetworkRequest { url }));
		}

		QString CookiesPath ()
		{
			return QDir::homePath () + "/.velnor/core/cookies.txt";
		}

		// Mirrors the DNT and Cookie request headers as X-DNT and X-Cookie and puts the method and
		// target in the body, such as "GET /other", so a test can read from the reply what was
		// really sent.
		LoopbackHttpServer::Response Echo (const LoopbackHttpServer::Request& request)
		{
			return { 200, request.Method_ + " " + request.Target_, { { "X-DNT", request.GetHeader ("DNT") },
					{ "X-Cookie", request.GetHeader ("Cookie") } } };
		}

		// What the authentication dialog showed and how it was answered.
		struct AuthAnswer
		{
			QString Message_;
			// The fields as they were before the answer overwrote them; empty when nothing was
			// prefilled.
			QString ShownLogin_;
			QString ShownPassword_;
			int Asked_ = 0;
		};

		// Answers authentication dialogs with the login and password for a while.
		void AnswerAuth (const std::shared_ptr<AuthAnswer>& answer,
				const QString& login, const QString& password, bool save)
		{
			// The callback runs after this function has returned, so it captures copies; the
			// shared pointer lets the test read what was recorded.
			TestSupport::AnswerNextModal ([=] (QWidget *widget)
					{
						const auto dialog = qobject_cast<AuthenticationDialog*> (widget);
						if (!dialog)
						{
							widget->close ();
							return;
						}
						++answer->Asked_;
						// The shown values are read before the fields are filled below, otherwise
						// the test would see its own input. The lookups go by object name, so
						// these strings must match the dialog's.
						answer->Message_ = dialog->findChild<QLabel*> ("Message_")->text ();
						answer->ShownLogin_ = dialog->LoginText ();
						answer->ShownPassword_ = dialog->PasswordText ();
						dialog->findChild<QLineEdit*> ("LoginEdit_")->setText (login);
						dialog->findChild<QLineEdit*> ("PasswordEdit_")->setText (password);
						dialog->findChild<QCheckBox*> ("SaveCredentials_")->setChecked (save);
						dialog->accept ();
					});
		}

		// Builds a handler that answers 200 when the header equals "Basic " plus the base64 form
		// of "login:password". Any other request gets a challenge naming the realm: 401 for a site
		// or, with proxy set, 407 with the proxy variants of both headers.
		LoopbackHttpServer::Handler_f MakeAuthServer (const QByteArray& realm,
				const QByteArray& login, const QByteArray& password, bool proxy = false)
		{
			const auto expected = "Basic " + (login + ":" + password).toBase64 ();
			return [=] (const LoopbackHttpServer::Request& request)
			{
				const auto& header = request.GetHeader (proxy ? "Proxy-Authorization" : "Authorization");
				if (header == expected)
					return LoopbackHttpServer::Response { 200, "welcome " + request.Target_, {} };
				return LoopbackHttpServer::Response { proxy ? 407 : 401, "who are you",
						{ { proxy ? "Proxy-Authenticate" : "WWW-Authenticate", "Basic realm=\"" + realm + "\"" } } };
			};
		}
	}

	class NetworkAccessManagerTest : public QObject
	{
		Q_OBJECT

		XmlSettingsManager *Settings_ = nullptr;
		std::unique_ptr<LoopbackHttpServer> Server_;
		// Shared with the backend, so a test can inspect the secrets or make the store unavailable
		// while the backend is using it.
		std::shared_ptr<TestSupport::MemoryCredentialStore> Store_;
		// Managers get a raw pointer to it, so it has to outlive them. It does, because cleanup()
		// resets it after the test function's locals are gone.
		std::unique_ptr<SQLStorageBackend> Backend_;

		// A second call within one test plays a restarted application: the new manager meets the
		// earlier one through the cookie file and the database. A setting that must be in force
		// during construction has to be set before the call.
		std::unique_ptr<NetworkAccessManager> MakeNam ()
		{
			auto nam = std::make_unique<NetworkAccessManager> (*Settings_, CookiesPath ());
			nam->SetStorageBackend (Backend_.get ());
			return nam;
		}

		void SetSetting (const char *name, const QVariant& value)
		{
			Settings_->setProperty (name, value);
		}
	private slots:
		void initTestCase ()
		{
			QCoreApplication::setOrganizationName ("Morvane");
			QCoreApplication::setApplicationName ("Velnor");
			Settings_ = &XmlSettingsManager::Instance ();
		}

		void cleanupTestCase ()
		{
			Settings_->FlushPendingWrites ();
		}

		void init ()
		{
			// Whatever lies in this directory is lost, so the tests need a home directory set
			// aside for them.
			QDir { QDir::homePath () + "/.velnor" }.removeRecursively ();
			SetSetting ("EnableCookies", true);
			SetSetting ("DeleteCookiesOnExit", false);
			SetSetting ("SetDNT", false);
			SetSetting ("DNTValue", false);
			SetSetting ("CacheSize", 50);

			Server_ = std::make_unique<LoopbackHttpServer> ();
			QVERIFY (Server_->Start ());
			Server_->SetHandler (&Echo);

			Store_ = std::make_shared<TestSupport::MemoryCredentialStore> ();
			// The path lies in the directory removed above, so Prepare() starts without an earlier
			// database.
			Backend_ = std::make_unique<SQLStorageBackend> (Store_, QDir::homePath () + "/.velnor/core/core.db");
			Backend_->Prepare ();
		}

		void cleanup ()
		{
			Server_.reset ();
			Backend_.reset ();
		}

		// The body proves that the server got the hook's request, and requestCreated must report
		// that request too, not the one passed to get().
		void hookReplacesRequest ()
		{
			const auto nam = MakeNam ();
			const auto& other = Server_->GetUrl ("/other");
			connect (nam.get (),
					&NetworkAccessManager::hookNAMCreateRequest,
					[other] (IHookProxy_ptr proxy, QNetworkAccessManager*, QNetworkAccessManager::Operation*, QIODevice**)
					{
						proxy->SetValue ("request", QVariant::fromValue (QNetworkRequest { other }));
					});
			QSignalSpy created { nam.get (), &NetworkAccessManager::requestCreated };

			const auto reply = Get (*nam, Server_->GetUrl ("/original"));
			QCOMPARE (reply->readAll (), QByteArray { "GET /other" });
			QCOMPARE (created.count (), 1);
			QCOMPARE (created.at (0).at (1).value<QNetworkRequest> ().url (), other);
		}

		// The hook gets the operation by pointer, so its write must change what is sent: a get()
		// reaches the server as HEAD.
		void hookChangesOperation ()
		{
			const auto nam = MakeNam ();
			connect (nam.get (),
					&NetworkAccessManager::hookNAMCreateRequest,
					[] (IHookProxy_ptr, QNetworkAccessManager*, QNetworkAccessManager::Operation *op, QIODevice**)
					{
						*op = QNetworkAccessManager::HeadOperation;
					});
			const auto reply = Get (*nam, Server_->GetUrl ("/page"));
			QCOMPARE (reply->error (), QNetworkReply::NoError);
			// With an empty list, value(0) gives a default request, so a missing request fails the
			// comparison instead of reading out of range.
			QCOMPARE (Server_->GetRequests ().value (0).Method_, QByteArray { "HEAD" });
		}

		// The hook supplies its own reply, which must come back as the same object with nothing
		// sent to the server. SetDNT is on to give the last check a meaning: a cancelled request
		// is still announced, but without the DNT header.
		void hookCancelsWithReply ()
		{
			SetSetting ("SetDNT", true);
			const auto nam = MakeNam ();
			Util::CustomNetworkReply *made = nullptr;
			connect (nam.get (),
					&NetworkAccessManager::hookNAMCreateRequest,
					[&made] (IHookProxy_ptr proxy, QNetworkAccessManager*, QNetworkAccessManager::Operation*, QIODevice**)
					{
						const auto& request = proxy->GetValue ("request").value<QNetworkRequest> ();
						made = new Util::CustomNetworkReply { request.url () };
						made->SetContent (QByteArray { "synthetic" });
						proxy->CancelDefault ();
						proxy->SetReturnValue (QVariant::fromValue<QNetworkReply*> (made));
					});
			QSignalSpy created { nam.get (), &NetworkAccessManager::requestCreated };

			const auto reply = Get (*nam, Server_->GetUrl ("/page"));
			QCOMPARE (reply.get (), static_cast<QNetworkReply*> (made));
			QCOMPARE (reply->readAll (), QByteArray { "synthetic" });
			QVERIFY (Server_->GetRequests ().isEmpty ());
			QCOMPARE (created.count (), 1);
			QVERIFY (!created.at (0).at (1).value<QNetworkRequest> ().hasRawHeader ("DNT"));
		}

		// Cancelling without a return value must still give the caller a reply, already finished
		// with OperationCanceledError, so the result of get() can be used without a null check.
		void hookCancelsWithoutReply ()
		{
			const auto nam = MakeNam ();
			connect (nam.get (),
					&NetworkAccessManager::hookNAMCreateRequest,
					[] (IHookProxy_ptr proxy, QNetworkAccessManager*, QNetworkAccessManager::Operation*, QIODevice**)
					{
						proxy->CancelDefault ();
					});
			const auto reply = Get (*nam, Server_->GetUrl ("/page"));
			QVERIFY (reply);
			QVERIFY (reply->isFinished ());
			QCOMPARE (reply->error (), QNetworkReply::OperationCanceledError);
			QVERIFY (Server_->GetRequests ().isEmpty ());
		}

		void doNotTrack_data ()
		{
			QTest::addColumn<bool> ("setDnt");
			QTest::addColumn<bool> ("dntValue");
			// Empty means that the caller sets no header; an empty "seen" likewise means that none
			// arrived.
			QTest::addColumn<QByteArray> ("callerDnt");
			QTest::addColumn<QByteArray> ("seen");

			QTest::newRow ("on, 1") << true << true << QByteArray {} << QByteArray { "1" };
			QTest::newRow ("on, 0") << true << false << QByteArray {} << QByteArray { "0" };
			QTest::newRow ("on replaces the caller's") << true << false << QByteArray { "1" } << QByteArray { "0" };
			// DNTValue is true here to show that it has no effect while SetDNT is off.
			QTest::newRow ("off") << false << true << QByteArray {} << QByteArray {};
			QTest::newRow ("off keeps the caller's") << false << false << QByteArray { "x" } << QByteArray { "x" };
		}

		void doNotTrack ()
		{
			QFETCH (bool, setDnt);
			QFETCH (bool, dntValue);
			QFETCH (QByteArray, callerDnt);
			QFETCH (QByteArray, seen);

			SetSetting ("SetDNT", setDnt);
			SetSetting ("DNTValue", dntValue);
			const auto nam = MakeNam ();
			QNetworkRequest request { Server_->GetUrl ("/dnt") };
			if (!callerDnt.isEmpty ())
				request.setRawHeader ("DNT", callerDnt);
			const auto reply = Wait (nam->get (request));
			QCOMPARE (reply->rawHeader ("X-DNT"), seen);
			QCOMPARE (Server_->GetRequests ().value (0).GetHeader ("DNT"), seen);
		}

		void cookiesReachLaterRequestsAndSurvive ()
		{
			// Max-Age makes "id" a persistent cookie, while "session" has no lifetime and belongs
			// to the running session.
			Server_->SetResponse ("/set", { 200, "set", { { "Set-Cookie", "id=abc; Max-Age=3600; Path=/" },
					{ "Set-Cookie", "session=s1; Path=/" } } });
			{
				// Leaving this scope destroys the manager, which must write the file read below
				// without an explicit saveCookies().
				const auto nam = MakeNam ();
				Get (*nam, Server_->GetUrl ("/set"));
				const auto reply = Get (*nam, Server_->GetUrl ("/echo"));
				QCOMPARE (reply->rawHeader ("X-Cookie"), QByteArray { "id=abc; session=s1" });
			}

			QFile file { CookiesPath () };
			QVERIFY (file.open (QIODevice::ReadOnly));
			const auto& text = file.readAll ();
			QVERIFY (text.startsWith ("id=abc;"));
			// One line means one stored cookie, so the session cookie has stayed out of the file.
			QCOMPARE (text.count ('\n'), 1);
			struct stat info {};
			QCOMPARE (::stat (QFile::encodeName (CookiesPath ()).constData (), &info), 0);
			// Cookies can carry logins, so no one but the owner may read the file.
			QCOMPARE (info.st_mode & 0777, 0600u);

			const auto nam = MakeNam ();
			const auto reply = Get (*nam, Server_->GetUrl ("/echo"));
			QCOMPARE (reply->rawHeader ("X-Cookie"), QByteArray { "id=abc" });

			nam->ClearCookies ();
			const auto cleared = Get (*nam, Server_->GetUrl ("/echo"));
			QCOMPARE (cleared->rawHeader ("X-Cookie"), QByteArray {});
			// Saving an empty jar must leave a file of zero bytes, not the cookies of the last
			// save.
			nam->saveCookies ();
			QCOMPARE (QFileInfo { CookiesPath () }.size (), qint64 { 0 });
		}

		// Saving has to swap in a new file instead of rewriting the old one, so a reader finds
		// either the old content or the new, not a half-written mixture. A changed inode shows the
		// swap.
		void cookieFileReplacedWhole ()
		{
			// QFile does not create missing parent directories.
			QDir {}.mkpath (QFileInfo { CookiesPath () }.absolutePath ());
			{
				QFile file { CookiesPath () };
				QVERIFY (file.open (QIODevice::WriteOnly));
				file.write ("");
				// Mode 0644 to begin with, so the 0600 check at the end proves that the old file's
				// mode is not carried over.
				QVERIFY (file.setPermissions (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
						QFileDevice::ReadGroup | QFileDevice::ReadOther));
			}
			struct stat before {};
			QCOMPARE (::stat (QFile::encodeName (CookiesPath ()).constData (), &before), 0);

			const auto nam = MakeNam ();
			// Without an expiry date this would be a session cookie and would not be saved.
			nam->GetCookieJar ()->Load (QNetworkCookie { "k", "v" }.toRawForm () + "; expires=Fri, 01 Jan 2100 00:00:00 GMT");
			// A hard link keeps the old inode alive, so a new file gets a new inode.
			const auto& link = CookiesPath () + ".old";
			QCOMPARE (::link (QFile::encodeName (CookiesPath ()).constData (), QFile::encodeName (link).constData ()), 0);
			nam->saveCookies ();

			struct stat after {};
			QCOMPARE (::stat (QFile::encodeName (CookiesPath ()).constData (), &after), 0);
			QVERIFY2 (after.st_ino != before.st_ino, "the file is written beside and renamed into place");
			QCOMPARE (after.st_mode & 0777, 0600u);
			QFile file { CookiesPath () };
			QVERIFY (file.open (QIODevice::ReadOnly));
			QVERIFY (file.readAll ().startsWith ("k=v"));
		}

		// Switching the setting on must empty the file at once, while the manager is still alive.
		// It is switched off again before the manager is destroyed.
		void deleteCookiesOnExitEmptiesTheFile ()
		{
			const auto nam = MakeNam ();
			nam->GetCookieJar ()->Load ("k=v; expires=Fri, 01 Jan 2100 00:00:00 GMT");
			nam->saveCookies ();
			QVERIFY (QFileInfo { CookiesPath () }.size () > 0);

			SetSetting ("DeleteCookiesOnExit", true);
			QCOMPARE (QFileInfo { CookiesPath () }.size (), qint64 { 0 });
			SetSetting ("DeleteCookiesOnExit", false);
		}

		void cacheSize_data ()
		{
			QTest::addColumn<int> ("megabytes");
			QTest::addColumn<qint64> ("bytes");
			QTest::newRow ("50") << 50 << qint64 { 52428800 };
			QTest::newRow ("2047") << 2047 << qint64 { 2047 } * 1048576;
			// 2048 * 1048576 is 2147483648, one more than a 32-bit int can hold, so this row fails
			// if the size is computed as int.
			QTest::newRow ("2048") << 2048 << qint64 { 2048 } * 1048576;
			QTest::newRow ("10000") << 10000 << qint64 { 10000 } * 1048576;
			// A negative setting counts as zero.
			QTest::newRow ("negative") << -5 << qint64 { 0 };
		}

		void cacheSize ()
		{
			QFETCH (int, megabytes);
			QFETCH (qint64, bytes);
			const auto nam = MakeNam ();
			// Changed after the manager was made, so the cache has to follow the setting and not
			// just read it once.
			SetSetting ("CacheSize", megabytes);
			const auto cache = qobject_cast<Util::NetworkDiskCache*> (nam->cache ());
			QVERIFY (cache);
			QCOMPARE (cache->maximumCacheSize (), bytes);
		}

		// Nothing is stored before the settings description is read, so its defaults apply.
		void defaultsFromDescription ()
		{
			// An invalid QVariant removes the value that init() stored.
			SetSetting ("CacheSize", {});
			SetSetting ("EnableCookies", {});
			const auto nam = MakeNam ();
			QVERIFY (!Settings_->property ("CacheSize").isValid ());
			QVERIFY (!Settings_->property ("EnableCookies").isValid ());
			// The call returns true when the jar took a cookie, so an unset EnableCookies must not
			// be read as false.
			QVERIFY (nam->GetCookieJar ()->setCookiesFromUrl ({ QNetworkCookie { "a", "b" } }, Server_->GetUrl ("/")));

			Util::XmlSettingsDialog dialog;
			// Registering fills in the defaults, and the manager that already exists must pick
			// them up: 100 * 1048576 is 104857600 bytes.
			dialog.RegisterObject (Settings_, "coresettings.xml");
			QCOMPARE (Settings_->property ("CacheSize").toInt (), 100);
			QCOMPARE (Settings_->property ("EnableCookies").toBool (), true);
			const auto cache = qobject_cast<Util::NetworkDiskCache*> (nam->cache ());
			QVERIFY (cache);
			QCOMPARE (cache->maximumCacheSize (), qint64 { 100 } * 1048576);
		}

		void siteLoginPrefilledAndSaved ()
		{
			// The realm is text chosen by the server, so the tags in it must appear escaped in the
			// dialog's message instead of being rendered.
			Server_->SetHandler (MakeAuthServer ("<b>Test</b> realm", "user", "pw"));
			{
				const auto nam = MakeNam ();
				const auto answer = std::make_shared<AuthAnswer> ();
				AnswerAuth (answer, "user", "pw", true);
				const auto reply = Get (*nam, Server_->GetUrl ("/private"));
				QCOMPARE (reply->error (), QNetworkReply::NoError);
				QCOMPARE (answer->Asked_, 1);
				QCOMPARE (answer->ShownLogin_, QString {});
				QVERIFY2 (answer->Message_.contains ("&lt;b&gt;Test&lt;/b&gt; realm"), qPrintable (answer->Message_));
			}

			const auto& key = MakeSiteCredentialKey (Server_->GetUrl ("/"), "<b>Test</b> realm");
			QCOMPARE (Store_->GetSecrets ().value (SQLStorageBackend::GetCredentialKey (key)), QString { "pw" });

			// A new manager is needed because the first one caches the accepted login and would
			// not ask again. The prefilled values must therefore come from storage.
			const auto nam = MakeNam ();
			const auto answer = std::make_shared<AuthAnswer> ();
			AnswerAuth (answer, "user", "pw", false);
			const auto reply = Get (*nam, Server_->GetUrl ("/private"));
			QCOMPARE (reply->error (), QNetworkReply::NoError);
			QCOMPARE (answer->ShownLogin_, QString { "user" });
			QCOMPARE (answer->ShownPassword_, QString { "pw" });
		}

		// Both servers announce the same realm but listen on different ports, so the login saved
		// for the first must not be offered to the second.
		void otherHostSameRealmGetsNothing ()
		{
			Server_->SetHandler (MakeAuthServer ("Shared realm", "user", "pw"));
			{
				const auto nam = MakeNam ();
				const auto answer = std::make_shared<AuthAnswer> ();
				AnswerAuth (answer, "user", "pw", true);
				QCOMPARE (Get (*nam, Server_->GetUrl ("/private"))->error (), QNetworkReply::NoError);
			}

			LoopbackHttpServer other;
			QVERIFY (other.Start ());
			other.SetHandler (MakeAuthServer ("Shared realm", "user2", "pw2"));

			const auto nam = MakeNam ();
			const auto answer = std::make_shared<AuthAnswer> ();
			AnswerAuth (answer, "user2", "pw2", false);
			QCOMPARE (Get (*nam, other.GetUrl ("/private"))->error (), QNetworkReply::NoError);
			QCOMPARE (answer->Asked_, 1);
			QCOMPARE (answer->ShownLogin_, QString {});
			QCOMPARE (answer->ShownPassword_, QString {});
		}

		void credentialKeys_data ()
		{
			QTest::addColumn<QUrl> ("first");
			QTest::addColumn<QUrl> ("second");
			QTest::addColumn<bool> ("same");
			QTest::newRow ("path and query differ") << QUrl { "http://a.example/x" } << QUrl { "http://a.example/y?z" } << true;
			// Port 80 is the default for http, so writing it out does not name another site.
			QTest::newRow ("default port") << QUrl { "http://a.example/" } << QUrl { "http://a.example:80/" } << true;
			QTest::newRow ("host") << QUrl { "http://a.example/" } << QUrl { "http://b.example/" } << false;
			QTest::newRow ("scheme") << QUrl { "http://a.example/" } << QUrl { "https://a.example/" } << false;
			QTest::newRow ("port") << QUrl { "http://a.example/" } << QUrl { "http://a.example:8080/" } << false;
		}

		void credentialKeys ()
		{
			QFETCH (QUrl, first);
			QFETCH (QUrl, second);
			QFETCH (bool, same);
			QCOMPARE (MakeSiteCredentialKey (first, "R") == MakeSiteCredentialKey (second, "R"), same);
			QVERIFY (MakeSiteCredentialKey (first, "R") != MakeSiteCredentialKey (first, "S"));
			// If the key were the bare realm, servers that share a realm name would share a login.
			QVERIFY (MakeSiteCredentialKey (first, "R") != "R");
		}

		void proxyLogin ()
		{
			Server_->SetHandler (MakeAuthServer ("Proxy realm", "puser", "ppw", true));
			const auto nam = MakeNam ();
			nam->setProxy ({ QNetworkProxy::HttpProxy, "127.0.0.1", Server_->GetPort () });

			const auto answer = std::make_shared<AuthAnswer> ();
			AnswerAuth (answer, "puser", "ppw", true);
			// The .invalid domain does not resolve, so success proves that the request went to the
			// local server acting as proxy. A proxy receives the whole URL as target, which is why
			// the body repeats it.
			const auto reply = Get (*nam, QUrl { "http://example.invalid/page" });
			QCOMPARE (reply->error (), QNetworkReply::NoError);
			QCOMPARE (reply->readAll (), QByteArray { "welcome http://example.invalid/page" });
			QCOMPARE (answer->Asked_, 1);
			QVERIFY (answer->Message_.contains ("127.0.0.1"));

			const QNetworkProxy proxy { QNetworkProxy::HttpProxy, "127.0.0.1", Server_->GetPort () };
			const auto& key = MakeProxyCredentialKey (proxy, "Proxy realm");
			QCOMPARE (Store_->GetSecrets ().value (SQLStorageBackend::GetCredentialKey (key)), QString { "ppw" });
		}

		// With the store unavailable, the entered password must still serve the request, and the
		// failed save is reported by one error signal.
		void unsavedPasswordIsReported ()
		{
			Server_->SetHandler (MakeAuthServer ("Realm", "user", "pw"));
			Store_->SetAvailable (false);
			const auto nam = MakeNam ();
			QSignalSpy errors { nam.get (), &NetworkAccessManager::error };
			const auto answer = std::make_shared<AuthAnswer> ();
			AnswerAuth (answer, "user", "pw", true);
			// This is a check as well: QtTest fails the test if the message does not appear.
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "the password is not saved" });
			QCOMPARE (Get (*nam, Server_->GetUrl ("/private"))->error (), QNetworkReply::NoError);
			QCOMPARE (errors.count (), 1);
		}
	};
}

QTEST_MAIN (Velnor::NetworkAccessManagerTest)
#include "networkaccessmanagertest.moc"
