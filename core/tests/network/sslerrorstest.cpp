/*
 * Sends HTTPS requests to an openssl s_server process with a self-signed certificate and checks
 * how a decision about the SSL errors is applied, stored and reused. The dialog opens while
 * Fetch() waits, so AnswerSsl() has to be called first. Remembered decisions go to a QSettings
 * group under the host or the encoded URL, with true for ignoring the errors and false for
 * aborting. The last two tests leave the server out and hand synthetic replies directly to
 * SslErrorsHandler.
 */
#include <memory>
#include <QtTest>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <network/networkaccessmanager.h>
#include <network/sslerrorsdialog.h>
#include <network/sslerrorshandler.h>
#include <shell/xmlsettingsmanager.h>
#include <tests/support/modalanswerer.h>
#include <util/network/customnetworkreply.h>
#include <util/network/sslexceptionkeys.h>

namespace Velnor
{
	namespace
	{
		enum class Answer
		{
			Ignore,
			Abort
		};

		struct DialogSeen
		{
			int Count_ = 0;
			QString Url_;
			// Set just before the dialog closes, so false after a wait shows that something other
			// than the answer ended it.
			bool Answered_ = false;
		};

		// Records the dialog, runs whileOpen at once and gives the answer after delay
		// milliseconds, so whileOpen can end the reply while the dialog is still up.
		void AnswerSsl (const std::shared_ptr<DialogSeen>& seen, Answer answer,
				SslErrorsDialog::RememberChoice remember, int delay = 0,
				std::function<void ()> whileOpen = {})
		{
			TestSupport::AnswerNextModal ([=] (QWidget *widget)
					{
						// The timer's lambda copies this QPointer, which turns null if the dialog
						// is destroyed before the answer is due.
						const QPointer<SslErrorsDialog> dialog = qobject_cast<SslErrorsDialog*> (widget);
						if (!dialog)
						{
							widget->close ();
							return;
						}
						++seen->Count_;
						seen->Url_ = dialog->findChild<QLineEdit*> ("UrlEdit_")->text ();
						if (whileOpen)
							whileOpen ();

						QTimer::singleShot (delay, [=]
								{
									if (!dialog)
										return;
									// Indexed by RememberChoice, so the order must match the
									// values of that enum, counted from 0.
									const char *names [] = { "RememberNot_", "RememberFile_", "RememberHost_" };
									dialog->findChild<QRadioButton*> (names [remember])->setChecked (true);
									seen->Answered_ = true;
									answer == Answer::Ignore ? dialog->accept () : dialog->reject ();
								});
					});
		}

		// The QSettings destructor writes pending changes, so a temporary used in one statement
		// has saved them when the statement ends.
		std::unique_ptr<QSettings> OpenExceptions ()
		{
			auto settings = std::make_unique<QSettings> (QCoreApplication::organizationName (),
					QCoreApplication::applicationName ());
			settings->beginGroup ("SSL exceptions");
			return settings;
		}
	}

	class SslErrorsTest : public QObject
	{
		Q_OBJECT

		QTemporaryDir Dir_;
		QProcess Server_;
		quint16 Port_ = 0;

		QUrl MakeUrl (const QString& pathAndQuery) const
		{
			// The path is inserted last, so percent signs in it are not taken for placeholders.
			return QUrl { QString { "https://127.0.0.1:%1%2" }.arg (Port_).arg (pathAndQuery) };
		}

		// A fresh manager per request: a manager remembers ignored errors per connection.
		std::unique_ptr<QNetworkReply> Fetch (const QUrl& url, QNetworkReply **running = nullptr)
		{
			NetworkAccessManager nam { XmlSettingsManager::Instance (), QDir::homePath () + "/.velnor/core/cookies.txt" };
			std::unique_ptr<QNetworkReply> reply { nam.get (QNetworkRequest { url }) };
			// Handed out before the wait, so that a whileOpen callback can reach the running
			// reply.
			if (running)
				*running = reply.get ();
			// The test server marks the end of a page by closing the connection,
			// which the manager may notice late: a whole page counts as done.
			QTest::qWaitFor ([&reply]
					{
						// peek() leaves the data in place for the caller's readAll().
						return reply->isFinished () ||
								reply->peek (reply->bytesAvailable ()).contains ("</HTML>");
					}, 20000);
			// The manager is the reply's Qt parent and is destroyed on return, so the reply must
			// be detached to survive.
			reply->setParent (nullptr);
			return reply;
		}
	private slots:
		void initTestCase ()
		{
			QCoreApplication::setOrganizationName ("Morvane");
			QCoreApplication::setApplicationName ("Velnor");

			const auto& key = Dir_.filePath ("key.pem");
			const auto& cert = Dir_.filePath ("cert.pem");
			// The certificate is self-signed and made out to another name than the address in the
			// URLs, so verification has to report errors. The key is left unencrypted so that the
			// server starts without a passphrase.
			QCOMPARE (QProcess::execute ("openssl", { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
					"-nodes", "-keyout", key, "-out", cert, "-subj", "/CN=localhost", "-days", "2" }), 0);

			{
				// Port 0 lets the system pick a free port; the scope closes the probe so that
				// openssl can bind that port.
				QTcpServer probe;
				QVERIFY (probe.listen (QHostAddress::LocalHost, 0));
				Port_ = probe.serverPort ();
			}
			Server_.setProcessChannelMode (QProcess::ForwardedErrorChannel);
			Server_.start ("openssl", { "s_server", "-accept", QString { "127.0.0.1:%1" }.arg (Port_),
					"-cert", cert, "-key", key, "-www", "-quiet" });
			QVERIFY (Server_.waitForStarted ());

			bool up = false;
			// A started process may not be listening yet, so connections are tried until one
			// succeeds, at most 100 times.
			for (int i = 0; i < 100 && !up; ++i)
			{
				QTcpSocket socket;
				socket.connectToHost (QHostAddress::LocalHost, Port_);
				up = socket.waitForConnected (100);
				if (!up)
					QTest::qWait (50);
			}
			QVERIFY (up);
		}

		void cleanupTestCase ()
		{
			Server_.kill ();
			Server_.waitForFinished ();
			XmlSettingsManager::Instance ().FlushPendingWrites ();
		}

		void init ()
		{
			// Some tests compare the full list of stored keys, so entries of an earlier test must
			// not remain.
			OpenExceptions ()->remove ("");
		}

		void hostDecisionApplies ()
		{
			const auto seen = std::make_shared<DialogSeen> ();
			AnswerSsl (seen, Answer::Ignore, SslErrorsDialog::RememberHost);
			const auto reply = Fetch (MakeUrl ("/first/page?token=secret"));
			QCOMPARE (reply->error (), QNetworkReply::NoError);
			QVERIFY (reply->readAll ().contains ("</HTML>"));
			QCOMPARE (seen->Count_, 1);
			// The dialog shows the address without its query, which may hold a secret.
			QCOMPARE (seen->Url_, MakeUrl ("/first/page").toString ());
			QCOMPARE (OpenExceptions ()->childKeys (), QStringList { "127.0.0.1" });
			QCOMPARE (OpenExceptions ()->value ("127.0.0.1").toBool (), true);

			const auto again = std::make_shared<DialogSeen> ();
			// Counts any further dialog; the stored host entry must settle a different path
			// without one. The watcher is deleted afterwards so that it cannot catch a dialog of a
			// later test.
			const auto watcher = TestSupport::AnswerNextModal ([again] (QWidget *w) { ++again->Count_; w->close (); });
			QCOMPARE (Fetch (MakeUrl ("/other"))->error (), QNetworkReply::NoError);
			QCOMPARE (again->Count_, 0);
			delete watcher;
		}

		void resourceDecisionWithSlashesApplies ()
		{
			const auto seen = std::make_shared<DialogSeen> ();
			AnswerSsl (seen, Answer::Abort, SslErrorsDialog::RememberFile);
			QCOMPARE (Fetch (MakeUrl ("/a/b/c?token=secret"))->error (), QNetworkReply::SslHandshakeFailedError);
			QCOMPARE (seen->Count_, 1);

			// Stored without the query, with its slashes kept in one key.
			const auto& key = Util::EncodeSslExceptionKey (MakeUrl ("/a/b/c").toString ());
			// QSettings takes a slash as a group separator, so a plain URL would be split into
			// nested groups and not be listed here.
			QCOMPARE (OpenExceptions ()->childKeys (), QStringList { key });
			QCOMPARE (OpenExceptions ()->value (key).toBool (), false);
			QCOMPARE (Util::DecodeSslExceptionKey (key), MakeUrl ("/a/b/c").toString ());

			// The same resource with another query is refused without asking...
			const auto again = std::make_shared<DialogSeen> ();
			const auto watcher = TestSupport::AnswerNextModal ([again] (QWidget *w) { ++again->Count_; w->close (); });
			QCOMPARE (Fetch (MakeUrl ("/a/b/c?token=other"))->error (), QNetworkReply::SslHandshakeFailedError);
			QCOMPARE (again->Count_, 0);
			delete watcher;

			// ...while another resource is asked for; "don't remember" stores nothing.
			const auto other = std::make_shared<DialogSeen> ();
			AnswerSsl (other, Answer::Ignore, SslErrorsDialog::RememberNot);
			QCOMPARE (Fetch (MakeUrl ("/a/d"))->error (), QNetworkReply::NoError);
			QCOMPARE (other->Count_, 1);
			QCOMPARE (OpenExceptions ()->childKeys (), QStringList { key });
		}

		// An entry for the exact address beats the one for its host: /blocked is refused although
		// the host is allowed, and /open falls back to the host. No answer is armed, since stored
		// entries must decide both.
		void resourceEntryWinsOverHost ()
		{
			{
				const auto settings = OpenExceptions ();
				settings->setValue ("127.0.0.1", true);
				settings->setValue (Util::EncodeSslExceptionKey (MakeUrl ("/blocked").toString ()), false);
			}
			QCOMPARE (Fetch (MakeUrl ("/blocked"))->error (), QNetworkReply::SslHandshakeFailedError);
			QCOMPARE (Fetch (MakeUrl ("/open"))->error (), QNetworkReply::NoError);
		}

		void replyFinishesWhileDialogOpen ()
		{
			QNetworkReply *running = nullptr;
			const auto seen = std::make_shared<DialogSeen> ();
			// The abort comes 200 ms before the answer, so the request ends with the dialog seen
			// but not answered.
			AnswerSsl (seen, Answer::Ignore, SslErrorsDialog::RememberFile, 200,
					[&running] { running->abort (); });
			const auto reply = Fetch (MakeUrl ("/late/answer"), &running);
			QCOMPARE (reply->error (), QNetworkReply::OperationCanceledError);
			QCOMPARE (seen->Count_, 1);
			QVERIFY (!seen->Answered_);

			// The late answer is still remembered.
			const auto& key = Util::EncodeSslExceptionKey (MakeUrl ("/late/answer").toString ());
			// The answer arrives after Fetch() has returned, so the stored entry is polled for.
			QTRY_VERIFY (OpenExceptions ()->childKeys ().contains (key));
			QCOMPARE (OpenExceptions ()->value (key).toBool (), true);
		}

		void replyDestroyedWhileDialogOpen ()
		{
			const QUrl url { "https://example.com/gone/soon" };
			auto reply = new Util::CustomNetworkReply { url };
			const auto seen = std::make_shared<DialogSeen> ();
			AnswerSsl (seen, Answer::Abort, SslErrorsDialog::RememberHost, 200, [&reply] { delete reply; reply = nullptr; });

			// The constructor waits in a nested event loop, during which whileOpen deletes the
			// reply. It must then return, while the handler lives on for the pending answer.
			const QPointer<SslErrorsHandler> handler = new SslErrorsHandler { reply, { QSslError { QSslError::SelfSignedCertificate } } };
			QVERIFY (!reply);
			// The wait ended with the reply, not with the answer.
			QVERIFY (!seen->Answered_);
			QVERIFY (handler);

			// Answered later: remembered, and then the handler goes.
			QTRY_COMPARE (OpenExceptions ()->value ("example.com", true).toBool (), false);
			QTRY_VERIFY (!handler);
		}

		// The handler deletes itself in both cases: when a stored entry decides without a dialog,
		// and after the user has answered.
		void handlerFreedOnceDecided ()
		{
			OpenExceptions ()->setValue ("example.org", true);
			Util::CustomNetworkReply reply { QUrl { "https://example.org/x" } };
			const QPointer<SslErrorsHandler> handler = new SslErrorsHandler { &reply, {} };
			QTRY_VERIFY (!handler);

			const auto seen = std::make_shared<DialogSeen> ();
			AnswerSsl (seen, Answer::Abort, SslErrorsDialog::RememberNot);
			Util::CustomNetworkReply asked { QUrl { "https://example.net/x" } };
			const QPointer<SslErrorsHandler> askingHandler = new SslErrorsHandler { &asked, {} };
			QCOMPARE (seen->Count_, 1);
			QTRY_VERIFY (!askingHandler);
		}
	};
}

QTEST_MAIN (Velnor::SslErrorsTest)
#include "sslerrorstest.moc"
