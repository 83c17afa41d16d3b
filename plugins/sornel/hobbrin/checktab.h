#pragma once

#include <memory>
#include <QWidget>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/media/audiostructs.h>
#include <interfaces/sornel/isornelproxy.h>
#include "checker.h"
#include "ui_checktab.h"

class QQuickWidget;

namespace Velnor::Util
{
	class StandardNAMFactory;
}

namespace Velnor::SORNEL::Hobbrin
{
	class CheckModel;
	class MissingModel;

	/** The new-releases tab: the collection's artists and the releases they lack in a
	 * QML view, the release kinds to look for, and Start.
	 */
	class CheckTab : public QWidget
				   , public ITabWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITabWidget)

		QQuickWidget * const View_;
		const ISornelProxy_ptr SornelProxy_;
		const ICoreProxy_ptr CoreProxy_;
		const TabClassInfo TC_;
		QObject * const Plugin_;
		QToolBar * const Toolbar_;
		Ui::CheckTab Ui_;
		CheckModel *Model_;
		MissingModel *Filter_;
		std::unique_ptr<Util::StandardNAMFactory> NAMFactory_;
		bool IsRunning_ = false;
	public:
		CheckTab (const ISornelProxy_ptr& sornelProxy, const ICoreProxy_ptr& proxy,
				const TabClassInfo& tc, QObject *plugin);
		~CheckTab () override;

		TabClassInfo GetTabClassInfo () const override;
		QObject* GetOwnerPlugin () const override;
		void Remove () override;
		QToolBar* GetToolBar () const override;

		CheckModel* GetCheckModel () const;
		MissingModel* GetMissingModel () const;
		QQuickWidget* GetView () const;
		/** The release kinds whose boxes are checked, in the form's order. */
		QList<Media::ReleaseInfo::Type> GetChosenTypes () const;
		bool IsRunning () const;
	public slots:
		void on_SelectAll__released ();
		void on_SelectNone__released ();
		void handleStart ();
		void handleCheckFinished ();
	signals:
		void removeTab (QWidget*);
		void runningStateChanged (bool);
		void checkStarted (Checker*);
	};
}
