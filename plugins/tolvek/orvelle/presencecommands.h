#pragma once

#include <functional>
#include <QList>
#include <QString>
#include <interfaces/tolvek/tolvekcommon.h>
#include "presenceparser.h"

namespace Velnor::Tolvek
{
	class IAccount;
	class ICLEntry;
	class IProxyObject;
}

namespace Velnor::Tolvek::Orvelle
{
	using StatusChange_f = std::function<EntryStatus (const EntryStatus&)>;

	/** The change the parsed status asks for; throws CommandException for a custom
	 * status the host does not know.
	 */
	StatusChange_f StatusVisitor (IProxyObject *proxy, const StatusSpec_t& status);

	QList<IAccount*> ListAllAccounts (IProxyObject *proxy);

	bool SetPresence (IProxyObject*, ICLEntry*, const QString&);
	bool SetChatPresence (IProxyObject*, ICLEntry*, const QString&);
}
