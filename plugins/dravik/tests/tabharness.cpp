/*
 * Runs the plug-in on a fake core proxy and records its notifications at two points: as the tab
 * emits them, and as the consumer gets them after the queued hand-over to the fake entity manager.
 * The constructor registers the consumer, initialises the plug-in and connects the signals before
 * it asks for the tab, because the handler for the new tab is what fills Tab_.
 */
#include "tabharness.h"
#include <QCoreApplication>
#include <QToolBar>
#include <plugins/dravik/core.h>
#include <plugins/dravik/plugin.h>
#include <plugins/dravik/todomanager.h>
#include <plugins/dravik/tab/todotab.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakepluginsmanager.h>

namespace Velnor::Dravik::Test
{
	TabHarness::TabHarness (const TestSupport::FakeCoreProxy_ptr& proxy)
	: Plugin_ { std::make_unique<Plugin> () }
	{
		proxy->GetFakePluginsManager ()->AddPlugin (&Consumer_);
		Plugin_->Init (proxy);

		const auto em = proxy->GetFakeEntityManager ();
		QObject::connect (Plugin_.get (),
				&Plugin::gotEntity,
				em,
				[em] (const Entity& entity) { em->HandleEntity (entity, nullptr); },
				Qt::QueuedConnection);
		QObject::connect (Plugin_.get (),
				&Plugin::addNewTab,
				[this] (const QString&, QWidget *tab)
				{
					Tab_ = qobject_cast<TodoTab*> (tab);
					QObject::connect (Tab_, &TodoTab::gotEntity,
							[this] (const Entity& entity) { TabEntities_ << entity; });
				});
		Plugin_->TabOpenRequested (Plugin_->GetUniqueID () + "_todo");
	}

	TabHarness::~TabHarness ()
	{
		// Runs before the members are destroyed, so the tab goes while the plug-in still exists.
		// If the tab is already gone, the pointer is null and nothing happens.
		delete Tab_.data ();
	}

	TodoTab* TabHarness::Tab () const
	{
		return Tab_;
	}

	TodoStorage* TabHarness::Storage () const
	{
		return Core::Instance ().GetTodoManager ()->GetTodoStorage ();
	}

	bool TabHarness::Trigger (const QString& text)
	{
		for (const auto action : Tab_->GetToolBar ()->actions ())
			if (action->text () == text)
			{
				action->trigger ();
				return true;
			}
		return false;
	}

	QStringList TabHarness::TakeFromTab ()
	{
		QStringList result;
		// The exchange empties the list, so the next call returns only later entities.
		for (const auto& entity : std::exchange (TabEntities_, {}))
			result << Describe (entity);
		return result;
	}

	QStringList TabHarness::TakeDelivered ()
	{
		QCoreApplication::processEvents ();
		QStringList result;
		for (const auto& entity : Consumer_.Entities_)
			result << Describe (entity);
		Consumer_.Clear ();
		return result;
	}

	QString TabHarness::Describe (const Entity& entity)
	{
		return QString ("%1 %2: %3")
				.arg (entity.Additional_ ["Priority"].toInt ())
				.arg (entity.Payload_.toString ())
				.arg (entity.Additional_ ["Text"].toString ());
	}
}
