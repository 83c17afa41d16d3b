#pragma once

#include <QString>

namespace Velnor::Tolvek
{
	class ICLEntry;
	class IProxyObject;
}

namespace Velnor::Tolvek::Orvelle
{
	/** How long /version waits for a client's answer. */
	constexpr int VersionWaitMs = 10000;

	/** The object name of the timer that ends /version's wait. */
	extern const char *const VersionTimerName;

	bool ShowVCard (IProxyObject*, ICLEntry*, const QString&);
	bool ShowVersion (IProxyObject*, ICLEntry*, const QString&);
	bool ShowTime (IProxyObject*, ICLEntry*, const QString&);
	bool Disco (IProxyObject*, ICLEntry*, const QString&);
	bool Ping (IProxyObject*, ICLEntry*, const QString&);
	bool Last (IProxyObject*, ICLEntry*, const QString&);

	/** The shown offset of a peer's time zone: "+05:30", "-01:00". */
	QString FormatTimeZone (qint64 offsetSecs);
}
