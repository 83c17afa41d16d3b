#include "pluginmanager/sopluginloader.h"
#include <limits>
#include <QLibrary>
#include <QPluginLoader>
#include <QtDebug>
#include <interfaces/apilevel.h>

namespace Velnor::Loaders
{
	SOPluginLoader::SOPluginLoader (const QString& fileName)
	: Loader_ { std::make_shared<QPluginLoader> (fileName) }
	, FileName_ { fileName }
	{
		Loader_->setLoadHints (QLibrary::ExportExternalSymbolsHint);
	}

	SOPluginLoader::~SOPluginLoader () = default;

	quint64 SOPluginLoader::GetAPILevel ()
	{
		return QueryAPILevel (GetFileName ());
	}

	bool SOPluginLoader::Load ()
	{
		if (IsLoaded_)
			return true;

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

		IsLoaded_ = false;
		if (const auto object = Loader_->instance ())
			delete object;
		Loader_->unload ();
		return true;
	}

	QObject* SOPluginLoader::Instance ()
	{
		return IsLoaded_ ? Loader_->instance () : nullptr;
	}

	bool SOPluginLoader::IsLoaded () const
	{
		return IsLoaded_;
	}

	QString SOPluginLoader::GetFileName () const
	{
		// Qt forgets names that are no library file (a directory, say).
		const auto& name = Loader_->fileName ();
		return name.isEmpty () ? FileName_ : name;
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
		if (!getter)
			return unknown;

		return getter ();
	}
}
