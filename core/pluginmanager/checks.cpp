#include "pluginmanager/checks.h"
#include <stdexcept>
#include <QCoreApplication>
#include <QFileInfo>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <interfaces/iinfo.h>

namespace Velnor::Checks
{
	namespace
	{
		QString Tr (const char *text)
		{
			return QCoreApplication::translate ("Velnor::PluginManager", text);
		}
	}

	void IsFile (Loaders::IPluginLoader_ptr loader)
	{
		const auto& path = loader->GetFileName ();
		const QFileInfo fi { path };
		if (fi.isFile ())
			return;

		qWarning () << "A plugin isn't really a file, aborting load:"
				<< path;
		throw Fail { Tr ("Refusing to load plugin from %1 because it's not a file.")
				.arg (fi.fileName ()) };
	}

	void TryLoad (Loaders::IPluginLoader_ptr loader)
	{
		loader->Load ();
		if (loader->IsLoaded ())
			return;

		const auto& path = loader->GetFileName ();
		qWarning () << "Could not load library:"
				<< path
				<< ";"
				<< loader->GetErrorString ();
		throw Fail { Tr ("Could not load plugin from %1: %2.")
				.arg (path)
				.arg (loader->GetErrorString ()) };
	}

	void APILevel (Loaders::IPluginLoader_ptr loader)
	{
		if (loader->GetAPILevel () == CurrentAPILevel)
			return;

		const auto& path = loader->GetFileName ();
		qWarning () << "void Velnor::Checks::APILevel(Velnor::Loaders::IPluginLoader_ptr)"
				<< "API level mismatch for"
				<< path;
		throw Fail { Tr ("Could not load plugin from %1: API level mismatch.")
				.arg (path) };
	}

	void TryInstance (Loaders::IPluginLoader_ptr loader)
	{
		const auto& path = loader->GetFileName ();

		QObject *instance = nullptr;
		try
		{
			instance = loader->Instance ();
		}
		catch (const std::exception& e)
		{
			qWarning () << "void Velnor::Checks::TryInstance(Velnor::Loaders::IPluginLoader_ptr)"
					<< "failed to construct the instance with"
					<< e.what ()
					<< "for"
					<< path;
			throw Fail { Tr ("Could not load plugin from %1: "
						"failed to construct plugin instance with exception %2.")
					.arg (path)
					.arg (QString::fromUtf8 (e.what ())) };
		}
		catch (...)
		{
			qWarning () << "void Velnor::Checks::TryInstance(Velnor::Loaders::IPluginLoader_ptr)"
					<< "failed to construct the instance for"
					<< path;
			throw Fail { Tr ("Could not load plugin from %1: failed to construct plugin instance.")
					.arg (path) };
		}

		if (!qobject_cast<IInfo*> (instance))
		{
			qWarning () << "Casting to IInfo failed:"
					<< path;
			throw Fail { Tr ("Could not load plugin from %1: unable to cast plugin instance to IInfo*.")
					.arg (path) };
		}
	}
}
