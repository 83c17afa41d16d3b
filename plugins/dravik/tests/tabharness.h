#pragma once

#include <memory>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <interfaces/structures.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/recordingnotificationconsumer.h>

namespace Velnor::Dravik
{
	class Plugin;
	class TodoTab;
	class TodoStorage;
}

namespace Velnor::Dravik::Test
{
	/** The plug-in, initialised with the proxy, with one to-do tab open. Its
	 * entities go, queued as the core connects them, to the proxy's entity
	 * handling and from there to a recording notification consumer.
	 */
	class TabHarness
	{
		TestSupport::RecordingNotificationConsumer Consumer_;
		const std::unique_ptr<Plugin> Plugin_;
		QPointer<TodoTab> Tab_;
		QList<Entity> TabEntities_;
	public:
		explicit TabHarness (const TestSupport::FakeCoreProxy_ptr& proxy);
		~TabHarness ();

		TodoTab* Tab () const;
		TodoStorage* Storage () const;

		/** Triggers the tab's tool bar action of that text.
		 */
		bool Trigger (const QString& text);

		/** "<priority> <header>: <text>" of each notification the tab emitted
		 * since the last call.
		 */
		QStringList TakeFromTab ();

		/** The same of each notification the consumer got since the last
		 * call, once the queued deliveries have run.
		 */
		QStringList TakeDelivered ();

		static QString Describe (const Entity& entity);
	};
}
