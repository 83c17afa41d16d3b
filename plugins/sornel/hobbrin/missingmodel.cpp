/*
 * Lets through the rows whose MissingCount isn't 0, so artists not yet checked, which start at 0,
 * stay hidden.
 */
#include "missingmodel.h"
#include "checkmodel.h"

namespace Velnor::SORNEL::Hobbrin
{
	bool MissingModel::filterAcceptsRow (int sourceRow, const QModelIndex& sourceParent) const
	{
		const auto& index = sourceModel ()->index (sourceRow, 0, sourceParent);
		return index.data (CheckModel::MissingCount).toInt () != 0;
	}
}
