#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <interfaces/core/icoreproxy.h>
#include <util/sll/eithercont.h>
#include "xpcconfig.h"

class QObject;

namespace Velnor::Util
{
	/** The first non-null value stored under the key by the persistent-storage
	 * plug-ins, in the plug-ins manager's order, or a null QVariant.
	 */
	UTIL_XPC_API QVariant GetPersistentData (const QByteArray& key, const ICoreProxy_ptr& proxy);

	/** Stores the password under the UTF-8 key in every persistent storage.
	 */
	UTIL_XPC_API void SavePassword (const QString& password, const QString& key, const ICoreProxy_ptr& proxy);

	/** The stored password or, when none is stored (or useStored is false),
	 * the one the user enters in a modal dialog, which is then stored.
	 * A cancelled dialog gives a null string.
	 */
	UTIL_XPC_API QString GetPassword (const QString& key,
			const QString& dialogText,
			const ICoreProxy_ptr& proxy,
			bool useStored = true);

	/** Gives the stored password to the right continuation at once or asks
	 * the user in a dialog that does not block. A cancel or an empty entry
	 * calls the left continuation; with the depender destroyed first neither
	 * is called. What the user enters is not stored.
	 */
	UTIL_XPC_API void GetPassword (const QString& key,
			const QString& dialogText,
			const ICoreProxy_ptr& proxy,
			const EitherCont<void (), void (QString)>& cont,
			QObject *depender = nullptr,
			bool useStored = true);
}
