/*
 * Offers the check to the host as a single tab and a jobs model. Init prepares the tab class and
 * the progress manager, and SetSornelProxy supplies the player whose collection is checked.
 * TabOpenRequested then creates the tab or takes the one that still exists, and links its
 * checkStarted signal to the progress manager, so a running check shows up among the jobs.
 */
#include "plugin.h"
#include <QIcon>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <util/util/signature.h>
#include <util/util/translator.h>
#include "checktab.h"
#include "progressmodelmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::SORNEL::Hobbrin
{
	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("sornel_hobbrin");

		// Made once here and kept for the plug-in's life, so the jobs model stays the same while
		// tabs come and go.
		ProgressManager_ = new ProgressModelManager { this };
		Proxy_ = proxy;

		TabClass_.TabClass_ = GetUniqueID () + ".CheckTab";
		TabClass_.VisibleName_ = GetName ();
		TabClass_.Description_ = GetInfo ();
		TabClass_.Icon_ = GetIcon ();
		TabClass_.Priority_ = 0;
		TabClass_.Features_ = TabClassFeatures { OpenOnRequest | SingleInstance };
	}

	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.SORNEL.Hobbrin";
	}

	void Plugin::Release ()
	{
		// A tab closed during a check lives out of the window: it goes with the plug-in.
		if (OpenTab_ && !OpenTab_->parent ())
			delete OpenTab_;
	}

	QString Plugin::GetName () const
	{
		return "SORNEL Hobbrin";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Check if your collection misses some albums or EPs!");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	TabClasses_t Plugin::GetTabClasses () const
	{
		return { TabClass_ };
	}

	void Plugin::TabOpenRequested (const QByteArray& tabClass)
	{
		if (tabClass != TabClass_.TabClass_)
		{
			qWarning () << VELNOR_FUNC_INFO << "unknown tab class" << tabClass;
			return;
		}

		// The tab reads the collection through this proxy in its constructor, so it can't be made
		// without one.
		if (!SornelProxy_)
		{
			qWarning () << VELNOR_FUNC_INFO << "no media player to check the collection of";
			return;
		}

		// The tab may still exist after it was closed during a check. It is then shown again with
		// its results and its running check, and is not connected a second time.
		if (!OpenTab_)
		{
			OpenTab_ = new CheckTab { SornelProxy_, Proxy_, TabClass_, this };
			connect (OpenTab_,
					&CheckTab::removeTab,
					this,
					&Plugin::removeTab);
			connect (OpenTab_,
					&CheckTab::checkStarted,
					ProgressManager_,
					&ProgressModelManager::handleCheckStarted);
		}

		emit addNewTab ("Hobbrin", OpenTab_);
		emit raiseTab (OpenTab_);
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_SORNEL_GENERAL };
	}

	QAbstractItemModel* Plugin::GetJobsModel () const
	{
		return ProgressManager_->GetModel ();
	}

	void Plugin::SetSornelProxy (ISornelProxy_ptr proxy)
	{
		SornelProxy_ = proxy;
	}
}
