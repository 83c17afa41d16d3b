#pragma once

#include <QStringList>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/structures.h>
#include <interfaces/tolvek/iprovidecommands.h>

class QObject;

namespace Velnor::Tolvek
{
	class ICLEntry;
	class IProxyObject;
}

namespace Velnor::Tolvek::Orvelle
{
	/** The chat's links, oldest first, each once; from the start message on when given. */
	QStringList CollectUrls (IProxyObject *proxy, ICLEntry *entry, QObject *startMessage = nullptr);

	StringCommandResult ListUrls (IProxyObject *proxy, ICLEntry *entry);

	/** Opens (HandleOnly) or downloads (DownloadOnly) the selected links. */
	std::variant<bool, StringCommandResult> OpenUrls (const ICoreProxy_ptr& coreProxy,
			IProxyObject *proxy, ICLEntry *entry, const QString& text, TaskParameter task);
}
