/*
 * Declares the object through which the host reaches the check for missing releases: as a tab, as
 * a source of jobs and as an extension of the media player. Init must come before the tab and jobs
 * methods, because it fills the tab class and creates the progress manager that they use.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <interfaces/ihavetabs.h>
#include <interfaces/iinfo.h>
#include <interfaces/ijobholder.h>
#include <interfaces/iplugin2.h>
#include <interfaces/sornel/isornelplugin.h>

namespace Velnor::SORNEL::Hobbrin
{
	class CheckTab;
	class ProgressModelManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IHaveTabs
				 , public IPlugin2
				 , public IJobHolder
				 , public ISornelPlugin
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.SORNEL.Hobbrin")
		Q_INTERFACES (Velnor::IInfo
				Velnor::IHaveTabs
				Velnor::IPlugin2
				Velnor::IJobHolder
				Velnor::SORNEL::ISornelPlugin)

		ICoreProxy_ptr Proxy_;
		/* Empty until SetSornelProxy is called; TabOpenRequested opens no tab before that. */
		ISornelProxy_ptr SornelProxy_;
		TabClassInfo TabClass_;
		/* Becomes null by itself when the tab is deleted, so the next request knows to make a new
		   one. */
		QPointer<CheckTab> OpenTab_;
		/* A child of this object, which deletes it. */
		ProgressModelManager *ProgressManager_ = nullptr;
	public:
		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		void Release () override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		TabClasses_t GetTabClasses () const override;
		void TabOpenRequested (const QByteArray& tabClass) override;

		QSet<QByteArray> GetPluginClasses () const override;

		QAbstractItemModel* GetJobsModel () const override;

		void SetSornelProxy (ISornelProxy_ptr proxy) override;
	signals:
		void addNewTab (const QString&, QWidget*);
		void removeTab (QWidget*);
		void changeTabName (QWidget*, const QString&);
		void changeTabIcon (QWidget*, const QIcon&);
		void statusBarChanged (QWidget*, const QString&);
		void raiseTab (QWidget*);
	};
}
