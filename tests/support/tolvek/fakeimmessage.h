/*
 * Declares a message that watches its host and entries without owning them, so their accessors
 * give null once those objects are destroyed.
 */
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <interfaces/tolvek/imessage.h>

namespace Velnor::TestSupport
{
	class FakeImHost;

	/** A message of the fake host. Dispatch and StoreLocally go to its host. */
	class FakeImMessage : public QObject
						, public Tolvek::IMessage
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Tolvek::IMessage)

		QPointer<FakeImHost> Host_;
		Direction Direction_;
		Type Type_;
		/* The other party: the speaker for a received room message, where ParentEntry_ is the
		   room. */
		QPointer<QObject> Peer_;
		QPointer<QObject> ParentEntry_;
		QString Text_;
	public:
		QString Variant_;
		/* Defaults to the time of construction; MakeLocalMessage overwrites it. */
		QDateTime Time_ = QDateTime::currentDateTime ();
		/* Count requests, not successful deliveries. */
		int DispatchCount_ = 0;
		int StoreCount_ = 0;

		FakeImMessage (FakeImHost *host, Direction dir, Type type,
				QObject *peer, QObject *parentEntry, const QString& text);

		QObject* AsObject () override;
		void Dispatch () override;
		void StoreLocally () override;
		Direction MessageDirection () const override;
		Type MessageType () const override;
		QObject* PeerObject () const override;
		QObject* ParentEntryObject () const override;
		QString MessageText () const override;
		void SetMessageText (const QString& text) override;
	};
}
