#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor::Cumbrel
{
	/** A storage back-end of the network-storage host: a kind of account
	 * (a web service) that the host lists, adds and removes.
	 *
	 * The host takes back-ends whose IPlugin2 classes name
	 * VELNOR_PLUGINCLASS_CUMBREL_STORAGE. The back-end may announce its stored
	 * accounts before it is handed to the host; the host then asks for them with
	 * ListStorageAccounts ().
	 *
	 * The two signals are Qt signals of the object AsObject () returns.
	 */
	class IStoragePlugin
	{
	public:
		virtual ~IStoragePlugin () {}

		virtual QObject* AsObject () = 0;

		/** The service's name as the user sees it. */
		virtual QString StorageName () const = 0;
		virtual QIcon StorageIcon () const = 0;

		/** Starts adding a new account with the name the user gave it; the
		 * account is announced with accountAdded () once it can be used.
		 */
		virtual void AddStorageAccount (const QString& name) = 0;

		/** The account objects, each an IStorageAccount. */
		virtual QObjectList ListStorageAccounts () const = 0;

		virtual void RemoveStorageAccount (QObject *account) = 0;
	protected:
		virtual void accountAdded (QObject *account) = 0;
		virtual void accountRemoved (QObject *account) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Cumbrel::IStoragePlugin, VELNOR_IID_CUMBREL_ISTORAGEPLUGIN)
