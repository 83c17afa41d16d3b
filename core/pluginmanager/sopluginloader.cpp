#include "pluginmanager/sopluginloader.h"
#include <limits>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>
#include <QtDebug>
#include <interfaces/apilevel.h>

namespace Velnor::Loaders
{
	namespace
	{
		// The name Qt's loader gives a file: the canonical path of a file,
		// the name as given otherwise (a directory, say).
		QString LoaderFileName (const QString& fileName)
		{
			const QFileInfo fi { fileName };
			return fi.isFile () ? fi.canonicalFilePath () : fileName;
		}
	}

	SOPluginLoader::SOPluginLoader (const QString& fileName)
	: Loader_ { std::make_shared<QPluginLoader> () }
	, FileName_ { LoaderFileName (fileName) }
	{
		Loader_->setLoadHints (QLibrary::ExportExternalSymbolsHint);
	}

	SOPluginLoader::~SOPluginLoader () = default;

	quint64 SOPluginLoader::GetAPILevel ()
	{
		return QueryAPILevel (GetFileName ());
	}

	void SOPluginLoader::Prepare ()
	{
		// Setting the name reads the library's plug-in data from the file.
		if (Loader_->fileName ().isEmpty ())
			Loader_->setFileName (FileName_);
	}

	bool SOPluginLoader::Load ()
	{
		if (IsLoaded_)
			return true;

		Prepare ();
		if (!Loader_->load ())
			return false;

		IsLoaded_ = true;
		return true;
	}

	bool SOPluginLoader::Unload ()
	{
		if (!IsLoaded_)
		{
			qWarning () << "virtual bool Velnor::Loaders::SOPluginLoader::Unload()"
					<< "trying to unload already loaded instance";
			return true;
		}

		DestroyInstance ();
		IsLoaded_ = false;
		Loader_->unload ();
		return true;
	}

	void SOPluginLoader::DestroyInstance ()
	{
		// Asking Qt's loader for the instance would make a new one once it is gone.
		delete Instance_.data ();
	}

	QObject* SOPluginLoader::Instance ()
	{
		if (!IsLoaded_)
			return nullptr;
		if (!Instance_)
			Instance_ = Loader_->instance ();
		return Instance_;
	}

	bool SOPluginLoader::IsLoaded () const
	{
		return IsLoaded_;
	}

	QString SOPluginLoader::GetFileName () const
	{
		return FileName_;
	}

	QString SOPluginLoader::GetErrorString () const
	{
		return Loader_->errorString ();
	}

	quint64 SOPluginLoader::QueryAPILevel (const QString& path)
	{
		constexpr auto unknown = std::numeric_limits<quint64>::max ();
		if (path.isEmpty ())
			return unknown;

		QLibrary library { path };
		if (!library.load ())
			return unknown;

		using APILevel_f = quint64 (*) ();
		const auto getter = reinterpret_cast<APILevel_f> (library.resolve (APILevelsSymbol));
		const auto level = getter ? getter () : unknown;
		// Qt counts every load: one left over keeps the library in memory for good.
		library.unload ();
		return level;
	}
}
