#pragma once

#include <functional>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include "qmlconfig.h"

class QQmlEngine;

namespace Velnor::Util
{
	/** Gives each network access manager of a QML engine a disk cache in
	 * the cache sub-path, limited to what the size function says then.
	 *
	 * The engine calls create () from its loader threads: the size function
	 * must be safe to call from any thread. The caller keeps the factory alive
	 * as long as the engine.
	 */
	class UTIL_QML_API StandardNAMFactory : public QQmlNetworkAccessManagerFactory
	{
	public:
		using CacheSizeGetter_f = std::function<int ()>;
	private:
		const QString Subpath_;
		const CacheSizeGetter_f CacheSizeGetter_;
	public:
		/** Installs itself on the engine unless it is null.
		 */
		StandardNAMFactory (const QString& subpath, CacheSizeGetter_f getter, QQmlEngine *engine);

		QNetworkAccessManager* create (QObject *parent) override;
	};
}
