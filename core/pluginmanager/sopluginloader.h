#pragma once

#include <memory>
#include <QPointer>
#include "pluginmanager/ipluginloader.h"

class QPluginLoader;

namespace Velnor::Loaders
{
	/** A loader of shared-object plug-ins. Its destruction leaves the library
	 * loaded. The library file is read only by Load (), so that loaders are
	 * cheap to make and their loads can run side by side.
	 */
	class SOPluginLoader : public IPluginLoader
	{
		std::shared_ptr<QPluginLoader> Loader_;
		const QString FileName_;
		bool IsLoaded_ = false;
		QPointer<QObject> Instance_;
	public:
		explicit SOPluginLoader (const QString& fileName);
		~SOPluginLoader () override;

		quint64 GetAPILevel () override;
		void Prepare () override;
		bool Load () override;
		bool Unload () override;
		void DestroyInstance () override;
		QObject* Instance () override;
		bool IsLoaded () const override;
		QString GetFileName () const override;
		QString GetErrorString () const override;

		/** The level the library's GetAPILevels export returns, all bits set
		 * when the library or the export is missing.
		 */
		static quint64 QueryAPILevel (const QString& path);
	};
}
