#pragma once

#include <memory>
#include <QUrl>
#include <interfaces/core/icoreproxy.h>

namespace Velnor::Cumbrel::Brunnel
{
	/** What the accounts need to reach the service: the core (its network access
	 * manager, windows and entity manager) and the service's addresses.
	 */
	struct ServiceContext
	{
		ICoreProxy_ptr Proxy_;
		/** The REST calls. */
		QUrl ApiHost_;
		/** File contents: uploads and downloads. */
		QUrl ContentHost_;
		/** Direct links to files in the Public folder. */
		QUrl PublicHost_;
	};

	using ServiceContext_ptr = std::shared_ptr<const ServiceContext>;
}
