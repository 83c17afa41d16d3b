#pragma once

#include <QSortFilterProxyModel>

namespace Velnor::SORNEL::Hobbrin
{
	/** The artists of the check model with at least one missing release. */
	class MissingModel : public QSortFilterProxyModel
	{
	public:
		using QSortFilterProxyModel::QSortFilterProxyModel;
	protected:
		bool filterAcceptsRow (int sourceRow, const QModelIndex& sourceParent) const override;
	};
}
