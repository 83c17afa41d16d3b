/*
 * Builds a new manager on each call and tries to give it a disk cache, so that a cache failure
 * costs the caching but not the network access.
 */
#include "standardnamfactory.h"
#include <stdexcept>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QtDebug>
#include <util/network/networkdiskcache.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	StandardNAMFactory::StandardNAMFactory (const QString& subpath,
			CacheSizeGetter_f getter, QQmlEngine *engine)
	: Subpath_ { subpath }
	, CacheSizeGetter_ { std::move (getter) }
	{
		if (engine)
			engine->setNetworkAccessManagerFactory (this);
	}

	QNetworkAccessManager* StandardNAMFactory::create (QObject *parent)
	{
		const auto nam = new QNetworkAccessManager { parent };
		try
		{
			// The manager owns the cache from the start, so the cache is freed with it even when a
			// later step throws.
			const auto cache = new NetworkDiskCache { Subpath_, nam };
			cache->setMaximumCacheSize (CacheSizeGetter_ ());
			nam->setCache (cache);
		}
		catch (const std::exception& e)
		{
			// An exception must not leave the engine's loader thread: go without a cache.
			qWarning () << VELNOR_FUNC_INFO
					<< "no disk cache for"
					<< Subpath_
					<< e.what ();
		}
		return nam;
	}
}
