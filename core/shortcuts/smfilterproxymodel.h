#pragma once

#include <QSortFilterProxyModel>

namespace Velnor
{
	/** Keeps every plug-in row and the action rows whose text or primary
	 * sequence contains the filter text.
	 */
	class SMFilterProxyModel : public QSortFilterProxyModel
	{
	public:
		using QSortFilterProxyModel::QSortFilterProxyModel;
	protected:
		bool filterAcceptsRow (int row, const QModelIndex& parent) const override;
	};
}
