/*
 * Takes new accounts through authorisation against a loopback OAuth 2 server: adding an account
 * opens a page and a dialog, the code given to the dialog is exchanged for a token, and the
 * account, its stored record and its secret are then compared. Before each test init starts the
 * service and writes its address into the plug-in's settings, because the plug-in has to find them
 * there when it starts. Some tests read a real code from the authorisation page, while others
 * script the token reply and type any code. Afterwards cleanup takes the plug-in down before the
 * service and empties the accounts store, which would otherwise carry over to the next test.
 */
#include <QtTest>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <tests/support/oauth/loopbackoauth2service.h>
#include "brunneltestkit.h"
#include "../authmanager.h"

using namespace Velnor;
using namespace Velnor::Cumbrel::Brunnel;
using namespace Velnor::Cumbrel::Brunnel::Test;
using Velnor::TestSupport::LoopbackHttpServer;
using Velnor::TestSupport::LoopbackOAuth2Service;

namespace
{
	// Given both to the service and to the plug-in's settings, so that the two agree on the
	// client; the token form is later compared with the same values.
	const QByteArray ClientId = "abcdefghijklmno";
	const QByteArray ClientSecret = "s3cr3tvalue0123";
	const QByteArray TokenPath = "/1/oauth2/token";

	// A successful reply with the JSON content type, for scripting what the token endpoint
	// answers.
	LoopbackHttpServer::Response Json (const QByteArray& body)
	{
		return { 200, body, { { "Content-Type", "application/json" } } };
	}
}

/** New accounts authorised against the loopback OAuth 2 service, over TLS. */
class AuthTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<LoopbackOAuth2Service> Service_;
	// Declared after the service and so destroyed before it, in the order cleanup uses as well.
	std::unique_ptr<PluginWorld> World_;

	// Looked up at each call because some tests replace World_. It needs a started world: Plugin_
	// is null before Start.
	AuthManager* Auth () const
	{
		return World_->Plugin_->GetAuthManager ();
	}

	// Goes through the application's top-level widgets, so it also sees dialogs the plug-in does
	// not report. Hidden ones are left out: a dialog that was answered but still awaits its
	// deletion does not count.
	QList<QInputDialog*> Dialogs () const
	{
		QList<QInputDialog*> result;
		for (const auto widget : QApplication::topLevelWidgets ())
			if (const auto dialog = qobject_cast<QInputDialog*> (widget); dialog && dialog->isVisible ())
				result << dialog;
		return result;
	}

	/** Adds the account and gives the dialog it opened. */
	QInputDialog* Add (const QString& name)
	{
		// The new dialog is told from the older ones by its pointer. With the dialog of "Home"
		// still open, adding "Work" must not give the one of "Home" again.
		const auto& before = Dialogs ();
		World_->Plugin_->AddStorageAccount (name);
		for (const auto dialog : Dialogs ())
			if (!before.contains (dialog))
				return dialog;
		// No new dialog was visible when AddStorageAccount returned, which is how
		// duplicateNameRefused recognises a refusal.
		return nullptr;
	}

	// Sets the text even when the dialog is then rejected, so a test can show that a typed code is
	// dropped on rejection.
	static void Answer (QInputDialog *dialog, const QString& text, bool accept = true)
	{
		dialog->setTextValue (text);
		if (accept)
			dialog->accept ();
		else
			dialog->reject ();
	}

	/** The code the authorisation page of the entity shows. */
	QByteArray ReadCode (const Entity& entity)
	{
		const auto reply = World_->Proxy_->GetNetworkAccessManager ()->get (QNetworkRequest { entity.Payload_.toUrl () });
		// Not deleteLater (): waiting delivers deferred deletions.
		const std::unique_ptr<QNetworkReply> guard { reply };
		// The wait runs the event loop, which the reply needs to make progress. After a minute the
		// result is an empty code, which the callers check for.
		if (!QTest::qWaitFor ([reply] { return reply->isFinished (); }, 60000))
			return {};
		// Captures what stands between the tag and the next "<", without decoding HTML entities. A
		// page without the element gives an empty code.
		const auto& match = QRegularExpression { "<code id=\"code\">([^<]+)</code>" }.match (QString::fromUtf8 (reply->readAll ()));
		return match.hasMatch () ? match.captured (1).toUtf8 () : QByteArray {};
	}

	QList<LoopbackOAuth2Service::Fields_t> TokenForms () const
	{
		return Service_->GetTokenForms ();
	}

	// To be called after the dialog was answered: the count is also zero before a request is made.
	// A timeout marks the test as failed but leaves only this helper, so the caller's next lines
	// still run.
	void WaitUntilAnswered ()
	{
		QTRY_COMPARE_WITH_TIMEOUT (Auth ()->GetPendingRequestCount (), 0, 60000);
	}
private slots:
	// The application names come first because the settings stores opened in init are located by
	// them.
	void initTestCase ()
	{
		SetUpApplication ();
		LoopbackHttpServer::TrustTestCertificate ();
	}

	void init ()
	{
		Service_ = std::make_unique<LoopbackOAuth2Service> (ClientId, ClientSecret, QUrl {},
				LoopbackHttpServer::Transport::Tls);
		Service_->SetPaths ("/1/oauth2/authorize", TokenPath);
		// Started before its address is read below and handed to the plug-in.
		QVERIFY (Service_->Start ());

		// Written and synced before the plug-in is made, so that it starts with the loopback
		// server as both its web and its API host.
		const auto settings = OpenPluginSettings ();
		settings->setValue ("ClientID", ClientId);
		settings->setValue ("ClientSecret", ClientSecret);
		const auto& base = Service_->GetServer ().GetUrl ("/").toString (QUrl::RemovePath);
		settings->setValue ("WebHost", base);
		settings->setValue ("ApiHost", base);
		settings->sync ();

		World_ = std::make_unique<PluginWorld> ();
		World_->Start ();
	}

	void cleanup ()
	{
		// The plug-in is released while the service is still there, so a request that is still
		// open does not lose its server first.
		World_.reset ();
		Service_.reset ();
		// The store is a file of the user's settings and outlives the test. The temporary object
		// writes the clearing out when it is destroyed at the end of the line.
		OpenAccountsStore ()->clear ();
	}

	void authorisationPageAndDialog ()
	{
		const auto dialog = Add ("Home");
		QVERIFY (dialog);

		// The fake entity manager notes what it is handed, so the page is examined here as a
		// request and no browser opens.
		const auto& calls = World_->Proxy_->GetFakeEntityManager ()->HandleCalls_;
		QCOMPARE (calls.size (), 1);
		const auto& entity = calls.first ().Entity_;
		// Compared as a whole, so one flag more or one fewer fails the test.
		QCOMPARE (static_cast<int> (entity.Parameters_), 0x208);
		QVERIFY (entity.Location_.isEmpty ());
		QVERIFY (entity.Mime_.isEmpty ());
		const auto& url = entity.Payload_.toUrl ();
		QCOMPARE (url.scheme (), "https");
		QCOMPARE (url.host (), "127.0.0.1");
		QCOMPARE (url.port (), static_cast<int> (Service_->GetServer ().GetPort ()));
		QCOMPARE (url.path (), "/1/oauth2/authorize");
		// Compared as one string: the order of the parameters counts, and an additional one would
		// fail the test.
		QCOMPARE (url.query (), "client_id=" + ClientId + "&response_type=code");

		// A modal dialog would block the others, and twoDialogsEachWithItsCode needs two open side
		// by side.
		QVERIFY (!dialog->isModal ());
		QCOMPARE (dialog->windowTitle (), "Account configuration");
		QVERIFY (dialog->labelText ().startsWith ("A browser window will pop up"));
		QCOMPARE (dialog->textEchoMode (), QLineEdit::Normal);
		QCOMPARE (Auth ()->GetOpenDialogs (), QList<QInputDialog*> { dialog });
		// The account joins only once authorised.
		QVERIFY (World_->Plugin_->ListStorageAccounts ().isEmpty ());
	}

	// The whole path with nothing scripted: the code comes from the page, and the service itself
	// decides whether the token it gave is valid.
	void codeFromThePageGivesTheToken ()
	{
		Service_->SetExtraFields ({ { "uid", "4711" } });
		const auto dialog = Add ("Home");
		// Without a recorded call value (0) gives an empty entity, whose address yields no code,
		// so the next check fails instead of the access.
		const auto& code = ReadCode (World_->Proxy_->GetFakeEntityManager ()->HandleCalls_.value (0).Entity_);
		QVERIFY (!code.isEmpty ());
		Answer (dialog, QString::fromUtf8 (code));
		QTRY_COMPARE_WITH_TIMEOUT (World_->Added_->size (), 1, 60000);

		const auto account = World_->Find ("Home");
		QVERIFY (account);
		QVERIFY (account->IsTrusted ());
		QCOMPARE (account->GetUserID (), "4711");
		QVERIFY (Service_->IsAccessTokenValid (account->GetAccessToken ().toUtf8 ()));
		// The secret's key is "Cumbrel.Brunnel_" followed by the account's name.
		QCOMPARE (World_->Credentials_->GetSecrets ().value ("Cumbrel.Brunnel_Home"), account->GetAccessToken ());
		// The last field is the token, which stays null in the record: the token is kept in the
		// credential store alone.
		QCOMPARE (ReadRecords (), QList<QByteArray> { Record ("Home", true, "4711", {}) });

		const auto& form = TokenForms ().value (0);
		QCOMPARE (LoopbackOAuth2Service::FieldValue (form, "code"), code);
		QVERIFY (Service_->GetErrors ().isEmpty ());
	}

	void codeArrivesAsTyped_data ()
	{
		QTest::addColumn<QString> ("code");
		QTest::newRow ("plain") << "Xy12_ab-CD";
		// Sent unescaped, "&" would begin a new field and "+" would be read as a blank, so the
		// code would arrive as "a" beside a stray field.
		QTest::newRow ("form delimiters") << "a&b+c=d";
		// "%41" has to arrive as these three characters and not as "A", which tests that the
		// percent sign itself is escaped. The last letter takes two bytes in UTF-8.
		QTest::newRow ("percent, blank, others") << "%41 b/?#\u00fc";
	}

	void codeArrivesAsTyped ()
	{
		QFETCH (QString, code);
		// The codes typed here were not taken from the authorisation page, so the reply is
		// scripted instead of left to the service.
		Service_->ScriptTokenAnswers ({ Json (R"({"access_token":"T","uid":1})") });
		Answer (Add ("Home"), code);
		WaitUntilAnswered ();

		// Just the token request is expected: the authorisation page was handed to the fake entity
		// manager and not fetched.
		const auto& requests = Service_->GetServer ().GetRequests ();
		QCOMPARE (requests.size (), 1);
		QCOMPARE (requests.first ().Method_, QByteArray { "POST" });
		QCOMPARE (requests.first ().GetPath (), TokenPath);
		QCOMPARE (requests.first ().GetHeader ("Content-Type"), QByteArray { "application/x-www-form-urlencoded" });

		QCOMPARE (TokenForms ().size (), 1);
		// The whole form is compared, so an unexpected field fails the test as much as a missing
		// one.
		const LoopbackOAuth2Service::Fields_t expected
		{
			{ "code", code.toUtf8 () },
			{ "client_id", ClientId },
			{ "client_secret", ClientSecret },
			{ "grant_type", "authorization_code" },
		};
		QCOMPARE (TokenForms ().first (), expected);
	}

	void replies_data ()
	{
		QTest::addColumn<QByteArray> ("body");
		QTest::addColumn<bool> ("added");
		// A part of the one warning expected; empty where there must be none.
		QTest::addColumn<QString> ("warning");

		QTest::newRow ("token and uid") << QByteArray { R"({"access_token":"T-1","token_type":"bearer","uid":12})" }
				<< true << QString {};
		// The error outweighs the token beside it: no account is added, and nothing is logged as a
		// warning either.
		QTest::newRow ("error with a token") << QByteArray { R"({"error":"invalid_grant","access_token":"T-2"})" }
				<< false << QString {};
		QTest::newRow ("no access_token") << QByteArray { R"({"uid":12})" } << false << "has no access token";
		// A token that is present but empty is treated like a missing one, down to the same
		// warning.
		QTest::newRow ("empty access_token") << QByteArray { R"({"access_token":"","uid":12})" } << false << "has no access token";
		// The body contains something like a token, so that replies can check that the warning
		// does not quote it.
		QTest::newRow ("not JSON") << QByteArray { "<html>access_token T-3</html>" } << false << "cannot parse";
	}

	void replies ()
	{
		QFETCH (QByteArray, body);
		QFETCH (bool, added);
		QFETCH (QString, warning);

		Service_->ScriptTokenAnswers ({ Json (body) });
		const auto dialog = Add ("Home");
		// Made after Add and before the answer, so it counts the warnings about the reply and not
		// those of adding the account.
		WarningCollector warnings;
		Answer (dialog, "code-1");
		WaitUntilAnswered ();

		QCOMPARE (warnings.Warnings_.size (), warning.isEmpty () ? 0 : 1);
		if (!warning.isEmpty ())
		{
			QVERIFY2 (warnings.Warnings_.first ().contains (warning), qPrintable (warnings.Warnings_.first ()));
			// The body may hold a token: it is never logged.
			QVERIFY (!warnings.Warnings_.first ().contains ("T-3"));
		}

		if (added)
		{
			// The end of the request does not yet mean the account has joined, so its signal is
			// awaited separately.
			QTRY_COMPARE_WITH_TIMEOUT (World_->Added_->size (), 1, 60000);
			const auto home = World_->Find ("Home");
			QVERIFY (home);
			QCOMPARE (home->GetAccessToken (), "T-1");
			QCOMPARE (home->GetUserID (), "12");
			QVERIFY (home->IsTrusted ());
			QCOMPARE (World_->Credentials_->GetSecrets ().value ("Cumbrel.Brunnel_Home"), "T-1");
			QCOMPARE (ReadRecords (), QList<QByteArray> { Record ("Home", true, "12", {}) });
			// The signal carries the account object itself, the same one the plug-in lists.
			QCOMPARE (World_->Added_->at (0).at (0).value<QObject*> (), home);
		}
		else
		{
			// A refused reply must leave no trace in the four places an account shows up: the
			// signal, the list, the stored records and the secrets.
			QCOMPARE (World_->Added_->size (), 0);
			QVERIFY (World_->Plugin_->ListStorageAccounts ().isEmpty ());
			QVERIFY (ReadRecords ().isEmpty ());
			QVERIFY (World_->Credentials_->GetSecrets ().isEmpty ());
		}
		// The name is free again once the authorisation ended.
		QVERIFY (!Auth ()->IsAuthorising ("Home"));
	}

	void nothingSentWithoutACode_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<bool> ("accept");
		// There is a usable code here, so it is the rejection alone that keeps it from being sent.
		QTest::newRow ("rejected") << "code-1" << false;
		QTest::newRow ("empty") << QString {} << true;
	}

	void nothingSentWithoutACode ()
	{
		QFETCH (QString, text);
		QFETCH (bool, accept);

		// Records have to be stored before Start, which loads them. The assignment destroys the
		// world made in init, and with it the old plug-in, before Start makes the new one.
		WriteRecords ({ Record ("kept") });
		World_ = std::make_unique<PluginWorld> ();
		World_->Start ();
		// Read after Start, so that a change made while loading would not be blamed on the dialog.
		const auto& recordsBefore = ReadRecords ();

		const auto dialog = Add ("Home");
		// Turns null once the dialog is destroyed, which may happen only when the event loop runs
		// again; hence the waiting check below.
		QPointer<QInputDialog> guard { dialog };
		Answer (dialog, text, accept);

		QVERIFY (Auth ()->GetOpenDialogs ().isEmpty ());
		QCOMPARE (Auth ()->GetPendingRequestCount (), 0);
		QVERIFY (!Auth ()->IsAuthorising ("Home"));
		QTRY_VERIFY (!guard);
		QVERIFY (Service_->GetServer ().GetRequests ().isEmpty ());
		QCOMPARE (Names (World_->Plugin_->ListStorageAccounts ()), QStringList { "kept" });
		QCOMPARE (ReadRecords (), recordsBefore);
		// The one signal belongs to "kept", announced while the plug-in was initialised. "Home"
		// adds none.
		QCOMPARE (World_->Added_->size (), 1);
	}

	void twoDialogsEachWithItsCode_data ()
	{
		QTest::addColumn<bool> ("firstFirst");
		QTest::newRow ("first answered first") << true;
		QTest::newRow ("second answered first") << false;
	}

	void twoDialogsEachWithItsCode ()
	{
		QFETCH (bool, firstFirst);

		// A reference to the live list, so the page of "Work" appears in it as the second call
		// once that account is added.
		const auto& calls = World_->Proxy_->GetFakeEntityManager ()->HandleCalls_;
		const auto home = Add ("Home");
		const auto homeCode = ReadCode (calls.value (0).Entity_);
		// Added while the dialog of "Home" is still open and unanswered.
		const auto work = Add ("Work");
		const auto workCode = ReadCode (calls.value (1).Entity_);
		QVERIFY (home && work && home != work);
		QVERIFY (!homeCode.isEmpty () && homeCode != workCode);

		if (firstFirst)
		{
			Answer (home, QString::fromUtf8 (homeCode));
			Answer (work, QString::fromUtf8 (workCode));
		}
		else
		{
			Answer (work, QString::fromUtf8 (workCode));
			Answer (home, QString::fromUtf8 (homeCode));
		}
		// Each dialog asked for its token as it was answered.
		QCOMPARE (Auth ()->GetPendingRequestCount (), 2);
		QTRY_COMPARE_WITH_TIMEOUT (World_->Added_->size (), 2, 60000);

		QCOMPARE (TokenForms ().size (), 2);
		QStringList sent;
		for (const auto& form : TokenForms ())
			sent << LoopbackOAuth2Service::FieldValue (form, "code");
		// The two requests may overtake each other.
		sent.sort ();
		QStringList expected { homeCode, workCode };
		expected.sort ();
		QCOMPARE (sent, expected);

		const auto homeAccount = World_->Find ("Home");
		const auto workAccount = World_->Find ("Work");
		QVERIFY (homeAccount && workAccount);
		QVERIFY (Service_->IsAccessTokenValid (homeAccount->GetAccessToken ().toUtf8 ()));
		QVERIFY (Service_->IsAccessTokenValid (workAccount->GetAccessToken ().toUtf8 ()));
		// Two separate exchanges took place: neither account was given the other's token.
		QVERIFY (homeAccount->GetAccessToken () != workAccount->GetAccessToken ());
		QVERIFY (Service_->GetErrors ().isEmpty ());
		QVERIFY (Auth ()->GetOpenDialogs ().isEmpty ());
	}

	void duplicateNameRefused_data ()
	{
		QTest::addColumn<bool> ("stored");
		QTest::newRow ("a stored account") << true;
		QTest::newRow ("one under authorisation") << false;
	}

	void duplicateNameRefused ()
	{
		QFETCH (bool, stored);

		if (stored)
		{
			// The stored case needs both record and secret in place before Start. The secret is
			// checked at the end, to see that the refused attempt did not overwrite it.
			WriteRecords ({ Record ("Home") });
			World_ = std::make_unique<PluginWorld> ();
			World_->Credentials_->Write ("Cumbrel.Brunnel_Home", "first-token");
			World_->Start ();
		}
		else
			QVERIFY (Add ("Home"));

		const auto& calls = World_->Proxy_->GetFakeEntityManager ()->HandleCalls_;
		// Counted after the preparation, since a first account under authorisation has already
		// added its own page and dialog.
		const auto callsBefore = calls.size ();
		const auto dialogsBefore = Dialogs ().size ();
		WarningCollector warnings;
		QVERIFY (!Add ("Home"));
		QCOMPARE (warnings.Count ("exists already"), 1);
		QCOMPARE (Dialogs ().size (), dialogsBefore);
		// No authorisation page; the user is told instead.
		QCOMPARE (calls.size (), callsBefore + 1);
		QCOMPARE (calls.last ().Entity_.Mime_, "x-velnor/notification");

		if (stored)
			QCOMPARE (World_->Credentials_->GetSecrets ().value ("Cumbrel.Brunnel_Home"), "first-token");

		// Other names still go.
		QVERIFY (Add ("Home 2"));
	}

	// The first save is held up until no request is pending, so the remaining replies are handled
	// while it waits. This tests that accounts finishing in between are neither lost nor stored
	// with a wrong token.
	void authorisationsFinishingDuringASave ()
	{
		// A keyring that waits (to be unlocked, say) while the other token replies come in.
		World_->Credentials_->SetWaitUntil ([this] { return Auth ()->GetPendingRequestCount () == 0; });
		const QStringList names { "A", "B", "C", "D" };
		QList<LoopbackHttpServer::Response> answers;
		// The replies differ, "T-0" to "T-3", but go out as the requests arrive. A token is
		// therefore not expected under a particular name, only to be distinct and to match the
		// secret of its account.
		for (int i = 0; i < names.size (); ++i)
			answers << Json (R"({"access_token":"T-)" + QByteArray::number (i) + R"(","uid":5})");
		Service_->ScriptTokenAnswers (answers);

		QList<QInputDialog*> dialogs;
		for (const auto& name : names)
			dialogs << Add (name);
		for (const auto dialog : dialogs)
			Answer (dialog, "code");
		// No reply has been handled yet, so the wait set up above really does cover all of them.
		QCOMPARE (Auth ()->GetPendingRequestCount (), names.size ());
		QTRY_COMPARE_WITH_TIMEOUT (World_->Added_->size (), names.size (), 60000);

		// Taken in the plug-in's order, which may differ from the order of adding, because the
		// records are compared in that order first. It is sorted only afterwards, to compare the
		// names.
		auto listed = Names (World_->Plugin_->ListStorageAccounts ());
		QList<QByteArray> expected;
		QSet<QString> tokens;
		for (const auto& name : listed)
		{
			expected << Record (name, true, "5");
			const auto& token = World_->Find (name)->GetAccessToken ();
			QCOMPARE (World_->Credentials_->GetSecrets ().value ("Cumbrel.Brunnel_" + name), token);
			tokens << token;
		}
		// Every account is stored, in the list's order, each with a token of its own.
		QTRY_COMPARE_WITH_TIMEOUT (ReadRecords (), expected, 60000);
		QCOMPARE (tokens.size (), names.size ());
		listed.sort ();
		QCOMPARE (listed, names);
	}

	// With the credential store unavailable the account still joins and works with its token, but
	// the token does not fall back into the record; the user is told that it is not saved.
	void tokenNotSavedIsTold ()
	{
		World_->Credentials_->SetAvailable (false);
		Service_->ScriptTokenAnswers ({ Json (R"({"access_token":"T-9","uid":3})") });
		Answer (Add ("Home"), "code");
		QTRY_COMPARE_WITH_TIMEOUT (World_->Added_->size (), 1, 60000);

		// The record, without the token; the token nowhere on disk.
		QCOMPARE (ReadRecords (), QList<QByteArray> { Record ("Home", true, "3", {}) });
		const auto& calls = World_->Proxy_->GetFakeEntityManager ()->HandleCalls_;
		QCOMPARE (calls.last ().Entity_.Mime_, "x-velnor/notification");
		QVERIFY (calls.last ().Entity_.Additional_.value ("Text").toString ().contains ("is not saved"));
	}
};

// Makes the application object, runs the private slots in the order of their declaration and
// returns the result. The class is declared in a source file, so the generated moc code has to be
// included after it.
QTEST_MAIN (AuthTest)
#include "authtest.moc"
