#pragma once

// Whether Qt still loads the system's CA certificates itself when a handshake needs one:
// its default configuration's flag, read through Qt's private header (link
// Qt5::NetworkPrivate for its include path).
#include <QSslConfiguration>
#include <QtNetwork/private/qsslconfiguration_p.h>

namespace Velnor::Gavrel::Test
{
	inline bool LoadsRootsOnDemand ()
	{
		const auto& config = QSslConfiguration::defaultConfiguration ();
		static_assert (sizeof (config) == sizeof (QSharedDataPointer<QSslConfigurationPrivate>));
		return reinterpret_cast<const QSharedDataPointer<QSslConfigurationPrivate>&> (config)->allowRootCertOnDemandLoading;
	}
}
