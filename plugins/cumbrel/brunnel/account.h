#pragma once

#include <memory>
#include <QByteArray>
#include <QObject>
#include <QString>

namespace Velnor::Cumbrel::Brunnel
{
	class Account;
	using Account_ptr = std::shared_ptr<Account>;

	/** One Dropbox account: its name, token, user ID and whether it was authorised.
	 *
	 * Its record (Serialize ()) is a data stream of a version byte (1), the name,
	 * the trusted flag, the user ID and a token field; the token itself lives in
	 * the credential store under AccountId () and the record's token field is
	 * null, but for a token the store has not taken yet (RecordKeepsToken ()).
	 */
	class Account : public QObject
	{
		Q_OBJECT

		QObject * const ParentPlugin_;
		const QString Name_;
		QString AccessToken_;
		QString UserID_;
		bool Trusted_ = false;
		bool RecordKeepsToken_ = false;
	public:
		Account (const QString& name, QObject *parentPlugin);

		QObject* OwningPlugin () const;
		QByteArray AccountId () const;
		QString AccountName () const;

		QString GetAccessToken () const;
		void SetAccessToken (const QString& token);
		QString GetUserID () const;
		void SetUserID (const QString& id);
		bool IsTrusted () const;
		void SetTrusted (bool trusted);

		/** Whether the record carries the token, as one written by an older version did,
		 * until the credential store takes it.
		 */
		bool RecordKeepsToken () const;
		void SetRecordKeepsToken (bool keeps);

		QByteArray Serialize () const;
		/** The account of the record, or null (after a warning) for another version
		 * or a record that ends early. The account's token is the record's.
		 */
		static Account_ptr Deserialize (const QByteArray& record, QObject *parentPlugin);

		/** The ID of an account of that name. */
		static QByteArray MakeAccountId (const QString& name);
	};
}
