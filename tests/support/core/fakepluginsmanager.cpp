/*
 * Keeps plug-ins in the order added and serves them through two caches: a name-sorted list and an
 * ID table filled by searching that list. Adding a plug-in touches neither cache, so one added
 * after the first GetAllPlugins () stays unseen until InvalidateCache (). Injection, release and
 * settings requests are recorded without changing the plug-in list.
 */
#include "fakepluginsmanager.h"
#include <algorithm>
#include <interfaces/iinfo.h>

namespace Velnor::TestSupport
{
	namespace
	{
		QString GetName (QObject *object)
		{
			// An object without IInfo gets an empty name and so sorts ahead of the named ones.
			const auto info = qobject_cast<IInfo*> (object);
			return info ? info->GetName () : QString ();
		}

		class FakeLoadProcess : public ILoadProcess
		{
			int Value_ = 0;
		public:
			void ReportValue (int value) override
			{
				Value_ = value;
			}

			void Increment () override
			{
				ReportValue (Value_ + 1);
			}
		};

		class FakeLoadProgressReporter : public ILoadProgressReporter
		{
			FakePluginsManager * const Manager_;
		public:
			explicit FakeLoadProgressReporter (FakePluginsManager *manager)
			: Manager_ { manager }
			{
			}

			ILoadProcess_ptr InitiateProcess (const QString& title, int, int) override
			{
				// Just the title is kept; the process starts at 0 and ignores the range passed in.
				Manager_->LoadProcesses_ << title;
				return std::make_shared<FakeLoadProcess> ();
			}
		};
	}

	FakePluginsManager::FakePluginsManager (QObject *parent)
	: QObject { parent }
	{
	}

	void FakePluginsManager::AddPlugin (QObject *plugin)
	{
		Plugins_ << plugin;
	}

	void FakePluginsManager::InvalidateCache ()
	{
		// Both caches must go together: otherwise an ID remembered as missing would still give
		// null after its plug-in was added.
		SortedValid_ = false;
		ID2Object_.clear ();
	}

	void FakePluginsManager::SetLibraryPath (const QObject *plugin, const QString& path)
	{
		LibraryPaths_ [plugin] = path;
	}

	FakePluginsManager::InitStage FakePluginsManager::GetInitStage () const
	{
		return Stage_;
	}

	bool FakePluginsManager::IsFirstStageComplete () const
	{
		return Stage_ != InitStage::NotStarted;
	}

	void FakePluginsManager::SetInitStage (InitStage stage)
	{
		// Setting the current stage again emits nothing, so listeners hear real changes alone.
		if (stage == Stage_)
			return;

		Stage_ = stage;
		emit initStageChanged (static_cast<int> (stage));
	}

	QObjectList FakePluginsManager::GetAllPlugins ()
	{
		// Counts cached answers too, as well as the searches made by GetPluginByID ().
		++GetAllPluginsCalls_;

		if (!SortedValid_)
		{
			SortedValid_ = true;
			Sorted_ = Plugins_;
			// A stable sort keeps plug-ins of equal name in the order they were added.
			std::stable_sort (Sorted_.begin (), Sorted_.end (),
					[] (QObject *left, QObject *right) { return GetName (left) < GetName (right); });
		}
		return Sorted_;
	}

	QObject* FakePluginsManager::GetPluginByID (const QByteArray& id)
	{
		// Tests for the key rather than the value, because a miss is stored as null and must not
		// start another search.
		if (!ID2Object_.contains (id))
		{
			QObject *found = nullptr;
			for (const auto object : GetAllPlugins ())
			{
				const auto info = qobject_cast<IInfo*> (object);
				if (info && info->GetUniqueID () == id)
				{
					found = object;
					break;
				}
			}
			ID2Object_ [id] = found;
		}
		return ID2Object_ [id];
	}

	QString FakePluginsManager::GetPluginLibraryPath (const QObject *object) const
	{
		return LibraryPaths_.value (object);
	}

	void FakePluginsManager::InjectPlugin (QObject *object)
	{
		Injected_ << object;
		emit pluginInjected (object);
	}

	void FakePluginsManager::ReleasePlugin (QObject *object)
	{
		Released_ << object;
		// An object without IInfo is recorded but gets no Release () call.
		if (const auto info = qobject_cast<IInfo*> (object))
			info->Release ();
	}

	QObject* FakePluginsManager::GetQObject ()
	{
		return this;
	}

	void FakePluginsManager::OpenSettings (QObject *plugin)
	{
		SettingsOpened_ << plugin;
	}

	ILoadProgressReporter_ptr FakePluginsManager::CreateLoadProgressReporter ()
	{
		return std::make_shared<FakeLoadProgressReporter> (this);
	}
}
