#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtPlugin>
#include "tolvekcommon.h"

class QObject;

namespace Velnor::Tolvek
{
	/** An account of a protocol.
	 *
	 * The account object has the signal
	 * removedCLItems (const QList<QObject*>&), emitted when entries leave it,
	 * and the invokable member gotSDSession (QObject*), which opens a
	 * service discovery session in a tab.
	 */
	class IAccount
	{
	public:
		virtual ~IAccount () {}

		virtual QObject* AsObject () = 0;

		/** The protocol object (an IProtocol). */
		virtual QObject* OwningProtocol () const = 0;

		/** The entry objects (ICLEntry) of the account. */
		virtual QList<QObject*> ListEntries () const = 0;

		virtual QString AccountName () const = 0;
		virtual QByteArray AccountId () const = 0;

		virtual EntryStatus OwnStatus () const = 0;
		virtual void SetOwnStatus (const EntryStatus& status) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IAccount, "org.Morvane.Velnor.Tolvek.IAccount/1.0")
