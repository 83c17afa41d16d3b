/*
 * Declares the permission handlers with one shared signature, so the plugin can bind them all in
 * the same way.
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
	bool ListPerms (IProxyObject*, ICLEntry*, const QString&);
	bool ChangePerm (IProxyObject*, ICLEntry*, const QString&);
	bool Kick (IProxyObject*, ICLEntry*, const QString&);
	bool Ban (IProxyObject*, ICLEntry*, const QString&);
}
