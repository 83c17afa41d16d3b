#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <interfaces/tolvek/iproxyobject.h>

namespace Velnor::TestSupport
{
	class FakeImHost;

	/** The proxy object the fake host hands to its sub-plug-ins. */
	class FakeImProxy : public QObject
					  , public Tolvek::IProxyObject
					  , public Tolvek::IFormatterProxyObject
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Tolvek::IProxyObject)

		FakeImHost *Host_;
	public:
		QList<Tolvek::CustomStatus> CustomStatuses_;
		/** The oldest unread message per entry object. */
		QMap<QObject*, QPointer<QObject>> OldestUnread_;
		QStringList Calls_;

		explicit FakeImProxy (FakeImHost *host);

		QObject* FindAccount (const QByteArray& id) const override;
		QObject* FindEntry (const QString& entryId, const QByteArray& accountId) const override;
		QList<QObject*> ListAccounts () const override;
		Tolvek::IMessage* MakeLocalMessage (const QString& body, const QDateTime& time,
				Tolvek::IMessage::Type type, Tolvek::IMessage::Direction direction,
				QObject *other, QObject *parent) override;
		void RefreshEntryIcons (QObject *entry) override;
		QString FormatDateTime (const QDateTime& time) const override;
		std::optional<Tolvek::CustomStatus> CustomStatusByName (const QString& name) const override;
		QStringList CustomStatusNames () const override;
		QObject* OldestUnreadMessage (QObject *entry) const override;
		Tolvek::IFormatterProxyObject& TextFormatter () override;

		/** The http, https, ftp, file and xmpp links of the body, in order. */
		QList<QUrl> ExtractLinks (const QString& body) override;
	};
}
