#include "account.h"
#include <QDataStream>
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Cumbrel::Brunnel
{
	namespace
	{
		constexpr qint8 RecordVersion = 1;
	}

	Account::Account (const QString& name, QObject *parentPlugin)
	: QObject { parentPlugin }
	, ParentPlugin_ { parentPlugin }
	, Name_ { name }
	{
		setObjectName (name);
	}

	QObject* Account::OwningPlugin () const
	{
		return ParentPlugin_;
	}

	QByteArray Account::MakeAccountId (const QString& name)
	{
		return "Cumbrel.Brunnel_" + name.toUtf8 ();
	}

	QByteArray Account::AccountId () const
	{
		return MakeAccountId (Name_);
	}

	QString Account::AccountName () const
	{
		return Name_;
	}

	QString Account::GetAccessToken () const
	{
		return AccessToken_;
	}

	void Account::SetAccessToken (const QString& token)
	{
		AccessToken_ = token;
	}

	QString Account::GetUserID () const
	{
		return UserID_;
	}

	void Account::SetUserID (const QString& id)
	{
		UserID_ = id;
	}

	bool Account::IsTrusted () const
	{
		return Trusted_;
	}

	void Account::SetTrusted (bool trusted)
	{
		Trusted_ = trusted;
	}

	bool Account::RecordKeepsToken () const
	{
		return RecordKeepsToken_;
	}

	void Account::SetRecordKeepsToken (bool keeps)
	{
		RecordKeepsToken_ = keeps;
	}

	QByteArray Account::Serialize () const
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		out << RecordVersion
				<< Name_
				<< Trusted_
				<< UserID_
				<< (RecordKeepsToken_ ? AccessToken_ : QString {});
		return result;
	}

	Account_ptr Account::Deserialize (const QByteArray& record, QObject *parentPlugin)
	{
		QDataStream in { record };
		qint8 version = 0;
		in >> version;
		if (version != RecordVersion)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown version"
					<< version;
			return {};
		}

		QString name;
		bool trusted = false;
		QString userId;
		QString token;
		in >> name >> trusted >> userId >> token;
		if (in.status () != QDataStream::Ok)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "the record ends early";
			return {};
		}

		auto account = std::make_shared<Account> (name, parentPlugin);
		account->Trusted_ = trusted;
		account->UserID_ = userId;
		account->AccessToken_ = token;
		return account;
	}
}
