/*
 * Selects the notifications that concern an entry and turns each into one or two recorded events;
 * recording takes for granted the source ID that the check requires.
 */
#include "notificationrules.h"
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <interfaces/structures.h>
#include <interfaces/tolvek/tolvekcommon.h>
#include "entryeventsmanager.h"

namespace Velnor::Tolvek::Vireon
{
	bool IsEntryNotification (const Entity& e)
	{
		return e.Mime_.startsWith ("x-velnor/notification") &&
				e.Additional_.value (PZ::EntityKeyEventCategory).toString () != PZ::CategoryCancel &&
				e.Additional_.contains (EntityKeySourceID);
	}

	void RecordNotification (EntryEventsManager& events, const Entity& e)
	{
		// IDs and types are kept as UTF-8 bytes, the same form in which the icon code later looks
		// them up.
		const auto& type = e.Additional_.value (PZ::EntityKeyEventType).toString ().toUtf8 ();
		events.RecordEvent (e.Additional_.value (EntityKeySourceID).toString ().toUtf8 (), type);
		if (e.Additional_.contains (EntityKeySubSourceID))
			events.RecordEvent (e.Additional_.value (EntityKeySubSourceID).toString ().toUtf8 (), type);
	}
}
