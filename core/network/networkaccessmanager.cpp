#include "network/networkaccessmanager.h"
#include <QAbstractNetworkCache>
#include <QNetworkCookieJar>

namespace Velnor
{
	NetworkAccessManager::NetworkAccessManager (QObject *parent)
	: QNetworkAccessManager { parent }
	{
	}

	void NetworkAccessManager::ClearCookies ()
	{
		setCookieJar (new QNetworkCookieJar);
	}
}
