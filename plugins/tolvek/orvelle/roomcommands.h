/*
 * Declares the room command handlers, which share one signature: the proxy used for answers, the
 * entry the command was typed in, and the typed text including the command word.
 */
#pragma once

#include <QString>

namespace Velnor::Tolvek
{
	class ICLEntry;
	class IProxyObject;
}

namespace Velnor::Tolvek::Orvelle
{
	bool HandleNames (IProxyObject*, ICLEntry*, const QString&);
	bool ChangeNick (IProxyObject*, ICLEntry*, const QString&);
	bool ChangeSubject (IProxyObject*, ICLEntry*, const QString&);
	bool JoinMuc (IProxyObject*, ICLEntry*, const QString&);
	bool LeaveMuc (IProxyObject*, ICLEntry*, const QString&);
	bool RejoinMuc (IProxyObject*, ICLEntry*, const QString&);
	bool Invite (IProxyObject*, ICLEntry*, const QString&);
	bool SendPrivateMessage (IProxyObject*, ICLEntry*, const QString&);
	bool Whois (IProxyObject*, ICLEntry*, const QString&);
}
