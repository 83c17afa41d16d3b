/*
 * Runs the OAuth 2 code flow for an account as a chain of callbacks. Auth opens the authorisation
 * page and a dialog for the code, handleDialogFinished takes the typed code, RequestAuthToken
 * posts it, and handleRequestAuthTokenFinished puts the token into the account. Two hashes carry
 * the account from step to step, first keyed by dialog and then by reply, and an entry is taken
 * out as its step ends, so that one step cannot report twice. The accounts are held by QPointer,
 * so one deleted midway reads as null and its flow ends silently.
 */
#include "authmanager.h"
#include <QInputDialog>
#include <QLabel>
#include <QJsonDocument>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <interfaces/core/irootwindowsmanager.h>
#include <util/util/json.h>
#include <util/util/signature.h>
#include <util/xpc/util.h>
#include "account.h"

namespace Velnor::Cumbrel::Brunnel
{
	AuthManager::AuthManager (ICoreProxy_ptr proxy, const Settings& settings, QObject *parent)
	: QObject { parent }
	, Proxy_ { std::move (proxy) }
	, ClientID_ { settings.ClientID_ }
	, ClientSecret_ { settings.ClientSecret_ }
	, WebHost_ { settings.WebHost_ }
	, ApiHost_ { settings.ApiHost_ }
	{
	}

	AuthManager::~AuthManager ()
	{
		// Only dialogs still there are in the map; their accounts go with the plug-in.
		for (const auto dialog : Dialog2Account_.keys ())
		{
			// Disconnected first, because deleting the dialog emits destroyed, which would call
			// handleDialogGone and emit authFailed from a half-destroyed manager.
			disconnect (dialog, nullptr, this, nullptr);
			delete dialog;
		}
		for (const auto reply : Reply2Account_.keys ())
		{
			// abort () emits finished at once, so the handler has to be disconnected before it.
			disconnect (reply, nullptr, this, nullptr);
			reply->abort ();
			reply->deleteLater ();
		}
	}

	QUrl AuthManager::MakeAuthorizeUrl () const
	{
		QUrl url { WebHost_ };
		url.setPath ("/1/oauth2/authorize");
		QUrlQuery query;
		query.addQueryItem ("client_id", ClientID_);
		query.addQueryItem ("response_type", ResponseType_);
		url.setQuery (query);
		return url;
	}

	// Encoding each value keeps form separators in it from splitting the body: the code "a+b&c" is
	// sent as "a%2Bb%26c", where a bare "+" would be read as a space.
	QByteArray AuthManager::MakeTokenRequestBody (const QString& code,
			const QString& clientId, const QString& clientSecret)
	{
		return "code=" + QUrl::toPercentEncoding (code) +
				"&client_id=" + QUrl::toPercentEncoding (clientId) +
				"&client_secret=" + QUrl::toPercentEncoding (clientSecret) +
				"&grant_type=authorization_code";
	}

	void AuthManager::Auth (Account *account)
	{
		const auto& entity = Util::MakeEntity (MakeAuthorizeUrl (), {}, UserAction | HandleOnly);
		if (const auto em = Proxy_->GetEntityManager ())
			em->HandleEntity (entity);

		const auto rootWM = Proxy_->GetRootWindowsManager ();
		const auto parent = rootWM ? rootWM->GetPreferredWindow () : nullptr;

		const auto dialog = new QInputDialog { parent };
		CurrentDialog_ = dialog;
		// Entered before the dialog is shown: both dialog handlers find the account only through
		// this entry.
		Dialog2Account_ [dialog] = account;
		connect (dialog,
				&QDialog::finished,
				this,
				&AuthManager::handleDialogFinished);
		// The dialog goes with its window, which the core deletes when it is closed.
		connect (dialog,
				&QObject::destroyed,
				this,
				[this, dialog] { handleDialogGone (dialog); });

		dialog->setLabelText (tr ("A browser window will pop up with a request for "
				"permissions to access your DropBox account. Once you accept it, a "
				"verification code will appear. Enter that verification code in the box below:"));
		dialog->setWindowTitle (tr ("Account configuration"));
		dialog->setTextEchoMode (QLineEdit::Normal);
		// The long text wraps instead of stretching the dialog across the screen.
		if (const auto label = dialog->findChild<QLabel*> ())
			label->setWordWrap (true);
		dialog->resize (480, dialog->sizeHint ().height ());

		dialog->show ();
		dialog->activateWindow ();
	}

	// An account is in the dialog map until its code is entered and in the reply map until the
	// token request ends, so both are searched. Entries whose account has been deleted match no
	// name.
	bool AuthManager::IsAuthorising (const QString& name) const
	{
		const auto named = [&name] (const QPointer<Account>& account)
		{
			return account && account->AccountName () == name;
		};
		return std::any_of (Dialog2Account_.begin (), Dialog2Account_.end (), named) ||
				std::any_of (Reply2Account_.begin (), Reply2Account_.end (), named);
	}

	QList<QInputDialog*> AuthManager::GetOpenDialogs () const
	{
		return Dialog2Account_.keys ();
	}

	int AuthManager::GetPendingRequestCount () const
	{
		return Reply2Account_.size ();
	}

	void AuthManager::Fail (Account *account)
	{
		if (account)
			emit authFailed (account);
	}

	void AuthManager::handleDialogGone (QInputDialog *dialog)
	{
		// Only the address is left: the dialog is being destroyed.
		const auto account = Dialog2Account_.take (dialog);
		// Null when handleDialogFinished has already taken the entry: the later destruction of a
		// finished dialog then reports nothing.
		if (account)
			Fail (account);
	}

	void AuthManager::handleDialogFinished (int code)
	{
		// The dialog that finished, not the one opened last: several may be open.
		const auto dialog = qobject_cast<QInputDialog*> (sender ());
		if (!dialog)
			return;

		// Deletion waits for the event loop, so the dialog's text can still be read below.
		dialog->deleteLater ();
		const auto account = Dialog2Account_.take (dialog);
		if (CurrentDialog_ == dialog)
			CurrentDialog_ = nullptr;
		if (!account)
			return;

		const auto& text = dialog->textValue ();
		if (code == QDialog::Rejected || text.isEmpty ())
		{
			// Cancelling and confirming an empty code end the same way, without a request.
			Fail (account);
			return;
		}

		RequestAuthToken (text, account);
	}

	void AuthManager::RequestAuthToken (const QString& code, Account *account)
	{
		QUrl url { ApiHost_ };
		url.setPath ("/1/oauth2/token");
		QNetworkRequest request { url };
		request.setHeader (QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");

		const auto reply = Proxy_->GetNetworkAccessManager ()->post (request,
				MakeTokenRequestBody (code, ClientID_, ClientSecret_));
		// The reply finishes from the event loop, so the entry and the connection made after the
		// post are still in time.
		Reply2Account_ [reply] = account;
		connect (reply,
				&QNetworkReply::finished,
				this,
				&AuthManager::handleRequestAuthTokenFinished);
	}

	void AuthManager::handleRequestAuthTokenFinished ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;

		reply->deleteLater ();
		if (!Reply2Account_.contains (reply))
			return;
		const auto account = Reply2Account_.take (reply);
		if (!account)
			return;

		// The body alone decides, not the reply's error code: a refusal sent with an HTTP error
		// status still carries its JSON "error".
		const auto& result = ReadTokenReply (reply->readAll ());
		switch (result.Outcome_)
		{
		case TokenReply::Outcome::Unparsable:
			// The body may hold the token: it is not logged.
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot parse"
					<< result.ParseError_;
			Fail (account);
			return;
		case TokenReply::Outcome::Refused:
			Fail (account);
			return;
		case TokenReply::Outcome::NoToken:
			// Without a token the account could do nothing, and trusted it would stay so.
			qWarning () << VELNOR_FUNC_INFO
					<< "the answer has no access token for"
					<< account->AccountName ();
			Fail (account);
			return;
		case TokenReply::Outcome::Token:
			break;
		}

		// The ID first: a token without one asks the service for it.
		if (!result.UserID_.isNull ())
			account->SetUserID (result.UserID_);
		account->SetAccessToken (result.Token_);
		account->SetTrusted (true);
		emit authSuccess (account);
	}

	AuthManager::TokenReply AuthManager::ReadTokenReply (const QByteArray& body)
	{
		TokenReply result;

		// The early return below relies on Outcome_ starting as Unparsable.
		const auto& document = Util::ParseJson (body, &result.ParseError_);
		if (document.isNull ())
			return result;

		const auto& map = document.toVariant ().toMap ();
		if (map.contains ("error"))
		{
			result.Outcome_ = TokenReply::Outcome::Refused;
			return result;
		}

		result.Token_ = map.value ("access_token").toString ();
		if (result.Token_.isEmpty ())
		{
			result.Outcome_ = TokenReply::Outcome::NoToken;
			return result;
		}

		result.Outcome_ = TokenReply::Outcome::Token;
		if (map.contains ("uid"))
			result.UserID_ = map.value ("uid").toString ();
		// A "uid" without a text form, such as a JSON object, gives a null string. It is made
		// empty here, since null is kept for replies with no "uid" at all.
		if (result.UserID_.isNull () && map.contains ("uid"))
			result.UserID_ = "";
		return result;
	}
}
