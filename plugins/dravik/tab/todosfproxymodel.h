#pragma once

#include <util/tags/tagsfiltermodel.h>

namespace Velnor::Dravik
{
	/** Sorts finished tasks apart from the others (first in ascending
	 * order) and filters by text or by the tag names of a row.
	 */
	class TodoSFProxyModel : public Util::TagsFilterModel
	{
		Q_OBJECT
	public:
		explicit TodoSFProxyModel (QObject *parent = nullptr);
	protected:
		bool lessThan (const QModelIndex& left, const QModelIndex& right) const override;

		/** The tag names of the top-level source row.
		 */
		QStringList TagsOfSourceRow (int sourceRow) const override;
	};
}
