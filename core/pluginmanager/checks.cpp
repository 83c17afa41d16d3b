#include "pluginmanager/checks.h"
#include <algorithm>
#include <stdexcept>
#include <vector>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrentMap>
#include <QtDebug>
#include <interfaces/iinfo.h>

namespace Velnor::Checks
{
	namespace
	{
		QString Tr (const char *text)
		{
			return QCoreApplication::translate ("Velnor::PluginManager", text);
		}

		constexpr quint64 CurrentAPILevel = 20;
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
				.arg (path, loader->GetErrorString ()) };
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
					.arg (path, QString::fromUtf8 (e.what ())) };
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

	namespace
	{
		std::optional<QString> CheckOne (const Loaders::IPluginLoader_ptr& loader, bool dumpTimes)
		{
			QElapsedTimer timer;
			if (dumpTimes)
			{
				timer.start ();
				qDebug () << loader->GetFileName () << ": beginning checks";
			}

			for (const auto check : { &IsFile, &TryLoad, &APILevel })
				try
				{
					check (loader);
				}
				catch (const Fail& fail)
				{
					return fail.Message_;
				}

			if (dumpTimes)
				qDebug () << loader->GetFileName ()
						<< ": done checks in"
						<< timer.elapsed ()
						<< "ms";
			return {};
		}

		/** A share of the loaders, checked one after another on one thread.
		 */
		struct Batch
		{
			QList<int> Indexes_;
		};
	}

	QList<std::optional<QString>> RunLibraryChecks (const QList<Loaders::IPluginLoader_ptr>& loaders,
			Mode mode, bool dumpTimes)
	{
		std::vector<std::optional<QString>> results (loaders.size ());
		const auto toList = [&results] { return QList<std::optional<QString>> { results.begin (), results.end () }; };

		if (mode == Mode::Sequential)
		{
			for (int i = 0; i < loaders.size (); ++i)
				results [i] = CheckOne (loaders.at (i), dumpTimes);
			return toList ();
		}

		// Loaders of one file share Qt's library record, which is not safe to
		// load from two threads at once: such loaders go into one batch.
		QHash<QString, int> file2batch;
		QList<Batch> batches;
		const int maxBatches = std::max (1, std::min (QThreadPool::globalInstance ()->maxThreadCount (), 4));
		for (int i = 0; i < loaders.size (); ++i)
		{
			const auto& file = loaders.at (i)->GetFileName ();
			auto pos = file2batch.find (file);
			if (pos == file2batch.end ())
			{
				const int next = file2batch.size () % maxBatches;
				if (next >= batches.size ())
					batches << Batch {};
				pos = file2batch.insert (file, next);
			}
			batches [*pos].Indexes_ << i;
		}

		// The dynamic loader loads one library at a time, so a few threads take
		// all the work there is to share (reading the files' plug-in data).
		QtConcurrent::blockingMap (batches,
				[&] (const Batch& batch)
				{
					for (const auto i : batch.Indexes_)
						results [i] = CheckOne (loaders.at (i), dumpTimes);
				});
		return toList ();
	}
}
