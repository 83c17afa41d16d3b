#include "pluginmanager/checks.h"
#include <algorithm>
#include <stdexcept>
#include <vector>
#include <initializer_list>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <thread>
#include <atomic>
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
		using Check_f = void (*) (Loaders::IPluginLoader_ptr);

		/** One loader's checks, with the time they take in the debug log.
		 */
		class Run
		{
			const Loaders::IPluginLoader_ptr Loader_;
			const bool DumpTimes_;
			QElapsedTimer Timer_;
		public:
			std::optional<QString> Result_;
			// Loaders of one file share Qt's library record: only the first reads ahead.
			bool ReadAhead_ = true;

			Run (Loaders::IPluginLoader_ptr loader, bool dumpTimes)
			: Loader_ { std::move (loader) }
			, DumpTimes_ { dumpTimes }
			{
			}

			void Begin ()
			{
				if (!DumpTimes_)
					return;
				Timer_.start ();
				qDebug () << Loader_->GetFileName () << ": beginning checks";
			}

			/** Runs the checks until one fails; false then.
			 */
			bool Do (std::initializer_list<Check_f> checks)
			{
				if (Result_)
					return false;
				for (const auto check : checks)
					try
					{
						check (Loader_);
					}
					catch (const Fail& fail)
					{
						Result_ = fail.Message_;
						return false;
					}
				return true;
			}

			void End ()
			{
				if (DumpTimes_ && !Result_)
					qDebug () << Loader_->GetFileName ()
							<< ": done checks in"
							<< Timer_.elapsed ()
							<< "ms";
			}
		};

		enum State
		{
			Free,
			Claimed,
			Done
		};

		/** The file check and the reading of the library's plug-in data.
		 */
		void IsFileAndRead (Loaders::IPluginLoader_ptr loader)
		{
			IsFile (loader);
			loader->Prepare ();
		}
	}

	QList<std::optional<QString>> RunLibraryChecks (const QList<Loaders::IPluginLoader_ptr>& loaders,
			Mode mode, bool dumpTimes)
	{
		std::vector<Run> runs;
		runs.reserve (loaders.size ());
		QSet<QString> files;
		for (const auto& loader : loaders)
		{
			runs.emplace_back (loader, dumpTimes);
			const auto& file = loader->GetFileName ();
			runs.back ().ReadAhead_ = !files.contains (file);
			files << file;
		}

		const auto results = [&runs]
		{
			QList<std::optional<QString>> result;
			for (const auto& run : runs)
				result << run.Result_;
			return result;
		};

		if (mode == Mode::Sequential)
		{
			for (auto& run : runs)
			{
				run.Begin ();
				run.Do ({ &IsFile, &TryLoad, &APILevel });
				run.End ();
			}
			return results ();
		}

		// The dynamic loader takes one library at a time whatever the threads,
		// threads waiting for it cost more than they gain, more readers fight
		// over the process's memory map, and a pool thread costs an event
		// dispatcher of its own. So one plain thread checks and reads the
		// files ahead while this one loads them, in order, and takes over any
		// file the reader has not reached yet.
		std::vector<std::atomic<int>> states (runs.size ());
		for (auto& state : states)
			state.store (Free, std::memory_order_relaxed);
		const auto claim = [&states] (size_t i)
		{
			int expected = Free;
			return states [i].compare_exchange_strong (expected, Claimed, std::memory_order_acq_rel);
		};
		const auto readAhead = [&runs, &states] (size_t i)
		{
			auto& run = runs [i];
			run.Begin ();
			if (run.ReadAhead_)
				run.Do ({ &IsFileAndRead });
			else
				run.Do ({ &IsFile });
			states [i].store (Done, std::memory_order_release);
		};

		std::atomic<size_t> next { 0 };
		const auto worker = [&next, &runs, &claim, &readAhead]
		{
			for (size_t i; (i = next++) < runs.size (); )
				if (claim (i))
					readAhead (i);
		};

		std::thread reader { worker };

		for (size_t i = 0; i < runs.size (); ++i)
		{
			if (claim (i))
				readAhead (i);
			else
				while (states [i].load (std::memory_order_acquire) != Done)
					std::this_thread::yield ();

			runs [i].Do ({ &TryLoad, &APILevel });
			runs [i].End ();
		}

		reader.join ();
		return results ();
	}
}
