#include "settingsthreadmanager.h"
#include <util/util/signature.h>
#include <atomic>
#include <QCoreApplication>
#include <QThread>
#include <QtDebug>
#include "settingsthread.h"

namespace Velnor
{
	namespace
	{
		void FlushAtApplicationExit ()
		{
			if (const auto manager = SettingsThreadManager::Existing ())
				manager->Flush ();
		}

		std::atomic<SettingsThreadManager*> ExistingManager { nullptr };
		std::atomic<bool> Stopped { false };

		/** Runs the event loop; once asked to quit, writes what is still queued. */
		class WriterThread : public QThread
		{
			SettingsThread * const Worker_;
		public:
			WriterThread (SettingsThread *worker, QObject *parent)
			: QThread { parent }
			, Worker_ { worker }
			{
			}
		protected:
			void run () override
			{
				exec ();
				Worker_->Flush ();
			}
		};
	}

	SettingsThreadManager::SettingsThreadManager ()
	: Worker_ { std::make_shared<SettingsThread> () }
	{
		Thread_ = new WriterThread { Worker_.get (), this };
		Thread_->start (QThread::IdlePriority);
		Worker_->moveToThread (Thread_);

		ExistingManager = this;

		// The application object goes before the static objects, and with them the
		// component managers that the queued writes refer to: write everything while
		// they are all still there.
		if (QCoreApplication::instance ())
			qAddPostRoutine (&FlushAtApplicationExit);
	}

	SettingsThreadManager::~SettingsThreadManager ()
	{
		Stopped = true;
		ExistingManager = nullptr;

		Thread_->quit ();
		if (!Thread_->wait (10000))
		{
			// Never cut a write short: that would leave the store half-written.
			qWarning () << VELNOR_FUNC_INFO
					<< "the settings thread is still writing, waiting for it";
			Thread_->wait ();
		}

		// Anything queued from another thread while the settings thread was stopping.
		Worker_->Flush ();
		Worker_.reset ();
	}

	SettingsThreadManager& SettingsThreadManager::Instance ()
	{
		static SettingsThreadManager manager;
		return manager;
	}

	SettingsThreadManager* SettingsThreadManager::Existing ()
	{
		return ExistingManager;
	}

	bool SettingsThreadManager::IsStopped ()
	{
		return Stopped;
	}

	void SettingsThreadManager::QueueWrite (Util::BaseSettingsManager *manager,
			const QString& name, const QVariant& value)
	{
		Worker_->QueueWrite (manager, name, value);
	}

	void SettingsThreadManager::Flush ()
	{
		Worker_->Flush ();
	}

	void SettingsThreadManager::Flush (Util::BaseSettingsManager *manager)
	{
		Worker_->Flush (manager);
	}

	int SettingsThreadManager::Forget (Util::BaseSettingsManager *manager)
	{
		return Worker_->Forget (manager);
	}
}
