#pragma once

namespace Velnor
{
	struct Entity;
}

namespace Velnor::Tolvek::Vireon
{
	class EntryEventsManager;

	/** Whether the entity is a notification of the messenger about one of its
	 * entries: its kind begins with "x-velnor/notification", it withdraws
	 * nothing and it names its source entry.
	 */
	bool IsEntryNotification (const Entity& e);

	/** Records the notification's event type for its source entry and, when it
	 * names one, its sub-source entry (a room's participant).
	 */
	void RecordNotification (EntryEventsManager& events, const Entity& e);
}
