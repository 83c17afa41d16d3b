#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iaccountqueries.h>
#include <interfaces/tolvek/iextselfinfoaccount.h>
#include "switchableinterfaces.h"

namespace Velnor::TestSupport
{
	class FakeImEntry;
	class FakeImPending;
	class FakeImProtocol;

	/** A discovery session that records what it was asked; without its
	 * interface it is no session.
	 */
	class FakeImDiscoSession : public SwitchableInterfaces
							 , public Tolvek::ISDSession
	{
		Q_OBJECT
	public:
		QStringList Started_;

		explicit FakeImDiscoSession (QObject *parent, bool isSession = true);

		void StartDiscovery (const QString& target) override;
	};

	/** An account of the fake host. Entries that are destroyed leave it with
	 * removedCLItems. Calls are appended to Calls_.
	 */
	class FakeImAccount : public SwitchableInterfaces
						, public Tolvek::IAccount
						, public Tolvek::IExtSelfInfoAccount
						, public Tolvek::IHaveServiceDiscovery
						, public Tolvek::ISupportLastActivity
						, public Tolvek::ISupportNonRoster
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Tolvek::IAccount)

		QPointer<FakeImProtocol> Protocol_;
		QList<QPointer<FakeImEntry>> Entries_;
	public:
		QString Name_;
		QByteArray Id_;
		Tolvek::EntryStatus Status_ { Tolvek::SOnline, {} };
		QIcon OwnIcon_;
		QStringList Calls_;

		/** What EntryForId gives for an ID; unknown IDs give null. */
		QMap<QString, QPointer<QObject>> NonRoster_;
		/** The texts of dispatched messages, in order. */
		QStringList Sent_;
		QList<QPointer<FakeImPending>> Pending_;
		/** Whether the last-activity requests return an object (else null). */
		bool GivesPending_ = true;
		QList<QPointer<QObject>> DiscoSessions_;
		/** Whether the objects OpenDiscoSession returns are sessions. */
		bool MakesDiscoSessions_ = true;
		/** The sessions gotSDSession was given, in order. */
		QList<QPointer<QObject>> GotSessions_;

		FakeImAccount (FakeImProtocol *protocol, const QString& name, const QByteArray& id, QObject *parent);

		void AddEntry (FakeImEntry *entry);
		/** The entry leaves the account's list while its object lives on
		 * (a room that was left), with removedCLItems.
		 */
		void DropEntry (FakeImEntry *entry);
		FakeImEntry* FindEntry (const QString& id) const;
		/** The newest object a last-activity request returned, or null. */
		FakeImPending* LastPending () const;

		QObject* AsObject () override;
		QObject* OwningProtocol () const override;
		QList<QObject*> ListEntries () const override;
		QString AccountName () const override;
		QByteArray AccountId () const override;
		Tolvek::EntryStatus OwnStatus () const override;
		void SetOwnStatus (const Tolvek::EntryStatus& status) override;

		QIcon OwnIcon () const override;
		QObject* OpenDiscoSession () override;
		QObject* RequestLastActivity (QObject *entry, const QString& variant) override;
		QObject* RequestLastActivityById (const QString& id) override;
		QObject* EntryForId (const QString& id) override;

		Q_INVOKABLE void gotSDSession (QObject *session);
	signals:
		void removedCLItems (const QList<QObject*>& items);
	};
}
