/*
 * Answers plug-ins' questions from the host's live accounts and from values the tests set, and
 * records some of the requests in Calls_. It keeps no accounts or entries of its own: lookups go
 * to the host each time, so later additions are found.
 */
#include "fakeimproxy.h"
#include <QRegularExpression>
#include "fakeimaccount.h"
#include "fakeimentry.h"
#include "fakeimhost.h"
#include "fakeimmessage.h"

namespace Velnor::TestSupport
{
	FakeImProxy::FakeImProxy (FakeImHost *host)
	: QObject { host }
	, Host_ { host }
	{
	}

	QObject* FakeImProxy::FindAccount (const QByteArray& id) const
	{
		for (const auto account : Host_->GetAccounts ())
			if (account->Id_ == id)
				return account;
		return nullptr;
	}

	// An empty account ID searches all accounts in the order they were added, and the first match
	// is returned.
	QObject* FakeImProxy::FindEntry (const QString& entryId, const QByteArray& accountId) const
	{
		for (const auto account : Host_->GetAccounts ())
			if (accountId.isEmpty () || account->Id_ == accountId)
				if (const auto entry = account->FindEntry (entryId))
					return entry;
		return nullptr;
	}

	QList<QObject*> FakeImProxy::ListAccounts () const
	{
		QList<QObject*> result;
		for (const auto account : Host_->GetAccounts ())
			result << account;
		return result;
	}

	// Only creates the message: nothing is sent or shown until the caller uses Dispatch or
	// StoreLocally. The parent is the chat it belongs to and owns it.
	Tolvek::IMessage* FakeImProxy::MakeLocalMessage (const QString& body, const QDateTime& time,
			Tolvek::IMessage::Type type, Tolvek::IMessage::Direction direction,
			QObject *other, QObject *parent)
	{
		Calls_ << "MakeLocalMessage:" + body;
		const auto message = new FakeImMessage { Host_, direction, type, other, parent, body };
		message->Time_ = time;
		return message;
	}

	void FakeImProxy::RefreshEntryIcons (QObject *entry)
	{
		Calls_ << "RefreshEntryIcons:" + (entry ? entry->objectName () : QString {});
		// Runs the icon hook before returning, so a plug-in that asks for a refresh is called back
		// within its own call.
		Host_->CollectIcons (entry);
	}

	QString FakeImProxy::FormatDateTime (const QDateTime& time) const
	{
		return time.toString (Qt::ISODate);
	}

	std::optional<Tolvek::CustomStatus> FakeImProxy::CustomStatusByName (const QString& name) const
	{
		for (const auto& status : CustomStatuses_)
			if (status.Name_ == name)
				return status;
		return {};
	}

	QStringList FakeImProxy::CustomStatusNames () const
	{
		QStringList result;
		for (const auto& status : CustomStatuses_)
			result << status.Name_;
		return result;
	}

	QObject* FakeImProxy::OldestUnreadMessage (QObject *entry) const
	{
		// Gives null for an entry the test has set no message for.
		return OldestUnread_.value (entry);
	}

	Tolvek::IFormatterProxyObject& FakeImProxy::TextFormatter ()
	{
		return *this;
	}

	QList<QUrl> FakeImProxy::ExtractLinks (const QString& body)
	{
		// The xmpp form needs no slashes, unlike the others. A match ends at whitespace, an angle
		// bracket or a double quote, so a link inside a quoted HTML attribute comes out without
		// its quotes.
		static const QRegularExpression link { R"(\b(?:https?|ftp|file)://[^\s<>"]+|\bxmpp:[^\s<>"]+)" };
		QList<QUrl> result;
		auto matches = link.globalMatch (body);
		while (matches.hasNext ())
			result << QUrl { matches.next ().captured () };
		return result;
	}
}
