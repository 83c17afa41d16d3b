/*
 * Joins the check model, its filtered view and the QML page in one tab, and runs checks from the
 * Start action. Start trims the model to the scheduled artists, creates a Checker and announces it
 * through checkStarted; the checker then writes its results straight into the model, from which
 * the page updates. IsRunning_ spans the time from Start to the checker's finished signal and
 * decides whether closing the tab deletes it.
 */
#include "checktab.h"
#include <QAction>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QToolBar>
#include <interfaces/core/icolorthememanager.h>
#include <interfaces/sornel/ilocalcollection.h>
#include <util/qml/colorthemeproxy.h>
#include <util/qml/qmlerrorwatcher.h>
#include <util/qml/standardnamfactory.h>
#include <util/qml/themeimageprovider.h>
#include <util/sys/paths.h>
#include "checker.h"
#include "checkmodel.h"
#include "missingmodel.h"

namespace Velnor::SORNEL::Hobbrin
{
	namespace
	{
		const int QmlCacheSize = 50 * 1024 * 1024;
	}

	// The order matters: import paths, image provider, context properties and network factory are
	// all set up before setSource, because the page may use them as soon as it loads.
	CheckTab::CheckTab (const ISornelProxy_ptr& sornelProxy, const ICoreProxy_ptr& proxy,
			const TabClassInfo& tc, QObject *plugin)
	: View_ { new QQuickWidget }
	, SornelProxy_ { sornelProxy }
	, CoreProxy_ { proxy }
	, TC_ { tc }
	, Plugin_ { plugin }
	, Toolbar_ { new QToolBar { this } }
	, Model_ { new CheckModel { sornelProxy->LocalCollection ()->AllArtists (), proxy, sornelProxy, this } }
	, Filter_ { new MissingModel { this } }
	{
		Filter_->setSourceModel (Model_);
		// Has the filter test a row again when its data changes, so an artist appears there as
		// soon as its missing count is set during a check.
		Filter_->setDynamicSortFilter (true);

		Ui_.setupUi (this);
		Ui_.CheckViewWidget_->layout ()->addWidget (View_);

		const auto engine = View_->engine ();
		for (const auto& path : Util::GetPathCandidates (Util::SysPath::QML, {}))
			engine->addImportPath (path);
		engine->addImageProvider ("ThemeIcons", new Util::ThemeImageProvider { proxy });

		View_->setResizeMode (QQuickWidget::SizeRootObjectToView);

		const auto context = View_->rootContext ();
		// These names are what the QML page refers to; renaming one here breaks its bindings
		// there.
		context->setContextProperty ("colorProxy",
				new Util::ColorThemeProxy { proxy->GetColorThemeManager (), this });
		context->setContextProperty ("artistsModel", Model_);
		context->setContextProperty ("checkedModel", Filter_);
		context->setContextProperty ("checkingState", QString {});

		NAMFactory_ = std::make_unique<Util::StandardNAMFactory> ("sornel/qml",
				[] { return QmlCacheSize; },
				engine);
		new Util::QmlErrorWatcher { View_ };

		View_->setSource (Util::GetSysPathUrl (Util::SysPath::QML, "sornel/hobbrin", "CheckView.qml"));

		const auto start = Toolbar_->addAction (tr ("Start"));
		start->setProperty ("ActionIcon", "system-run");
		connect (start,
				&QAction::triggered,
				this,
				&CheckTab::handleStart);
		// The signal's argument goes straight to setDisabled: true at the start of a check greys
		// Start out, so the button can't launch a second one beside it, and false enables it
		// again.
		connect (this,
				&CheckTab::runningStateChanged,
				start,
				&QAction::setDisabled);
	}

	CheckTab::~CheckTab ()
	{
		// The engine goes before the factory it was given.
		delete View_;
	}

	TabClassInfo CheckTab::GetTabClassInfo () const
	{
		return TC_;
	}

	QObject* CheckTab::GetOwnerPlugin () const
	{
		return Plugin_;
	}

	void CheckTab::Remove ()
	{
		emit removeTab (this);

		// While a check runs the tab lives on out of the window, to be shown again.
		if (!IsRunning_)
			deleteLater ();
	}

	QToolBar* CheckTab::GetToolBar () const
	{
		return Toolbar_;
	}

	CheckModel* CheckTab::GetCheckModel () const
	{
		return Model_;
	}

	MissingModel* CheckTab::GetMissingModel () const
	{
		return Filter_;
	}

	QQuickWidget* CheckTab::GetView () const
	{
		return View_;
	}

	// With no box checked the list is empty. The checker then still asks for each artist but
	// discards all the releases, so nothing is shown as missing.
	QList<Media::ReleaseInfo::Type> CheckTab::GetChosenTypes () const
	{
		const std::initializer_list<std::pair<QCheckBox*, Media::ReleaseInfo::Type>> boxes
		{
			{ Ui_.Album_, Media::ReleaseInfo::Album },
			{ Ui_.EP_, Media::ReleaseInfo::EP },
			{ Ui_.Single_, Media::ReleaseInfo::Single },
			{ Ui_.Compilation_, Media::ReleaseInfo::Compilation },
			{ Ui_.Live_, Media::ReleaseInfo::Live },
			{ Ui_.Soundtrack_, Media::ReleaseInfo::Soundtrack },
			{ Ui_.Other_, Media::ReleaseInfo::Other }
		};

		QList<Media::ReleaseInfo::Type> result;
		for (const auto& [box, type] : boxes)
			if (box->isChecked ())
				result << type;
		return result;
	}

	bool CheckTab::IsRunning () const
	{
		return IsRunning_;
	}

	// setupUi connects this slot by its name, made of on_, the object SelectAll_ and the signal
	// released. Renaming the slot or the button silently cuts the link; the same holds for
	// on_SelectNone__released.
	void CheckTab::on_SelectAll__released ()
	{
		Model_->selectAll ();
	}

	void CheckTab::on_SelectNone__released ()
	{
		Model_->selectNone ();
	}

	void CheckTab::handleStart ()
	{
		const auto& types = GetChosenTypes ();
		// Runs before the checker is made, so the rows left are those of the artists it will ask
		// about. The dropped artists come back only with a new tab, which builds a new model.
		Model_->RemoveUnscheduled ();

		const auto checker = new Checker { Model_, types, SornelProxy_, CoreProxy_, this };
		connect (checker,
				&Checker::finished,
				this,
				&CheckTab::handleCheckFinished);
		// Sent before the checker takes its first step, so that a listener can read the full count
		// of artists and connect to progress in time.
		emit checkStarted (checker);

		View_->rootContext ()->setContextProperty ("checkingState", QString { "checking" });
		IsRunning_ = true;
		emit runningStateChanged (true);
	}

	// Also reached when there is no discography provider, since the checker sends finished then
	// too; Start becomes usable again either way.
	void CheckTab::handleCheckFinished ()
	{
		IsRunning_ = false;
		emit runningStateChanged (false);
	}
}
