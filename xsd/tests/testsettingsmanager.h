#pragma once

#include <atomic>
#include <QCoreApplication>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <xsd/basesettingsmanager.h>

namespace Velnor::Test
{
	/** A settings manager over the store of the organisation "VelnorTest" and the given
	 * application name, counting the settings objects it makes.
	 *
	 * With a gate set, the settings thread blocks in MakeSettings until the gate is
	 * released, so that a test can pile up changes while a batch is being written.
	 */
	class TestSettingsManager : public Util::BaseSettingsManager
	{
		const QString App_;
	public:
		mutable std::atomic<int> Made_ { 0 };
		mutable std::atomic<int> MadeOnOtherThreads_ { 0 };
		QSemaphore *Gate_ = nullptr;
		QSemaphore *Entered_ = nullptr;

		bool FlushOnDestroy_ = true;

		QStringList Changed_;

		explicit TestSettingsManager (const QString& app, bool loadAllKeys = false)
		: BaseSettingsManager { loadAllKeys, nullptr }
		, App_ { app }
		{
			Init ();
		}

		~TestSettingsManager () override
		{
			if (FlushOnDestroy_)
				FlushPendingWrites ();
		}

		static std::unique_ptr<QSettings> OpenStore (const QString& app)
		{
			return std::make_unique<QSettings> ("VelnorTest", app);
		}
	protected:
		QSettings* MakeSettings () const override
		{
			++Made_;
			if (QThread::currentThread () != thread ())
			{
				++MadeOnOtherThreads_;
				if (Gate_)
				{
					Entered_->release ();
					Gate_->acquire ();
				}
			}
			return new QSettings { "VelnorTest", App_ };
		}

		void FinishSettings (QSettings*) const override
		{
		}

		void PropertyChanged (const QString& name, const QVariant&) override
		{
			Changed_ << name;
		}
	};
}
