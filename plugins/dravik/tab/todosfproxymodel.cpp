/*
 * Orders tasks by completion before the usual sort and supplies tag names for filtering.
 */
#include "todosfproxymodel.h"
#include <interfaces/core/itagsmanager.h>
#include "core.h"
#include "storage/storagemodel.h"

namespace Velnor::Dravik
{
	TodoSFProxyModel::TodoSFProxyModel (QObject *parent)
	: TagsFilterModel { parent }
	{
	}

	bool TodoSFProxyModel::lessThan (const QModelIndex& left, const QModelIndex& right) const
	{
		// Completion outranks the sort column: in ascending order a task at 100 comes before one
		// at 90 whatever their titles, and in descending order after it.
		const auto leftDone = left.data (StorageModel::ItemProgress).toInt () == 100;
		const auto rightDone = right.data (StorageModel::ItemProgress).toInt () == 100;
		if (leftDone != rightDone)
			return leftDone;

		return TagsFilterModel::lessThan (left, right);
	}

	QStringList TodoSFProxyModel::TagsOfSourceRow (int sourceRow) const
	{
		const auto source = sourceModel ();
		if (!source)
			return {};

		// The source model gives tag ids, while the filter compares names.
		const auto& ids = source->index (sourceRow, 0).data (StorageModel::ItemTags).toStringList ();
		const auto tm = Core::Instance ().GetProxy ()->GetTagsManager ();

		QStringList names;
		names.reserve (ids.size ());
		for (const auto& id : ids)
			names << tm->GetTag (id);
		return names;
	}
}
