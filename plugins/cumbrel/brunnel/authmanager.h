#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <interfaces/core/icoreproxy.h>

class QInputDialog;
class QNetworkReply;

namespace Velnor::Cumbrel::Brunnel
{
	class Account;

	/** Authorises new accounts with the OAuth 2 code flow: the service's authorisation
	 * page goes to the user's browser (as an entity), the user types the code it shows
	 * into a dialog, and the code is exchanged for the account's token.
	 *
	 * Several accounts may be under authorisation at a time, each with its dialog.
	 */
	class AuthManager : public QObject
	{
		Q_OBJECT

		const ICoreProxy_ptr Proxy_;
		const QString ClientID_;
		const QString ClientSecret_;
		const QUrl WebHost_;
		const QUrl ApiHost_;
		const QString ResponseType_ = "code";

		/** The dialog opened last. */
		QPointer<QInputDialog> CurrentDialog_;
		/** The dialogs still there: one destroyed elsewhere (with its window) leaves the
		 * map and its authorisation fails.
		 */
		QHash<QInputDialog*, QPointer<Account>> Dialog2Account_;
		QHash<QNetworkReply*, QPointer<Account>> Reply2Account_;
	public:
		struct Settings
		{
			QString ClientID_;
			QString ClientSecret_;
			/** Where the authorisation page is (scheme, host and port). */
			QUrl WebHost_;
			/** Where the token is asked for. */
			QUrl ApiHost_;
		};

		AuthManager (ICoreProxy_ptr proxy, const Settings& settings, QObject *parent = nullptr);
		~AuthManager () override;

		/** Starts authorising the account; it stays the caller's. */
		void Auth (Account *account);

		/** Whether an account of that name is being authorised. */
		bool IsAuthorising (const QString& name) const;
		/** The dialogs waiting for a code. */
		QList<QInputDialog*> GetOpenDialogs () const;
		/** The token requests under way. */
		int GetPendingRequestCount () const;

		/** What a token reply says. */
		struct TokenReply
		{
			enum class Outcome
			{
				/** A token (and perhaps the user's ID). */
				Token,
				/** The service refused: the reply has "error". */
				Refused,
				/** No error, but no token either. */
				NoToken,
				/** Not JSON. */
				Unparsable
			};
			Outcome Outcome_ = Outcome::Unparsable;
			QString Token_;
			/** Null when the reply has no "uid". */
			QString UserID_;
			QString ParseError_;
		};
		static TokenReply ReadTokenReply (const QByteArray& body);

		/** The form body of a token request: every value percent-encoded. */
		static QByteArray MakeTokenRequestBody (const QString& code,
				const QString& clientId, const QString& clientSecret);
	private:
		QUrl MakeAuthorizeUrl () const;
		void RequestAuthToken (const QString& code, Account *account);
		void Fail (Account *account);
		void handleDialogGone (QInputDialog *dialog);
	private slots:
		void handleDialogFinished (int code);
		void handleRequestAuthTokenFinished ();
	signals:
		/** The account got its token and user ID and is trusted. */
		void authSuccess (QObject *accObj);
		/** The account's authorisation ended without a token: cancelled or refused. */
		void authFailed (QObject *accObj);
	};
}
