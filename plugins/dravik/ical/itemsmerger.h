#pragma once

#include <QList>
#include "storage/todoitem.h"

namespace Velnor::Dravik
{
	class TodoStorage;

	/** How imported tasks meet the current ones.
	 */
	struct MergeOptions
	{
		enum Priority
		{
			Imported,
			Current
		};

		enum SameTitleAction
		{
			Merge,
			LeaveDistinct
		};

		Priority Priority_ = Imported;
		SameTitleAction SameTitle_ = Merge;
	};

	/** Merges imported tasks into the storage. Each is matched against the
	 * tasks stored before the merge, by id first, then by title: a match is
	 * rewritten from the imported task (keeping its id and dependencies) when
	 * imported tasks have priority; with "leave distinct" a title-only match
	 * is left alone and the imported task added; an unmatched task is added.
	 */
	void MergeItems (TodoStorage& storage, const QList<TodoItem_ptr>& imported, const MergeOptions& options);
}
