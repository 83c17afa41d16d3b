#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include "modelsconfig.h"

namespace Velnor::Util
{
	/** Turns a tree model into a one-column list of the rows IsIndexAccepted admits.
	 *
	 * The list is built from the source's insertion and removal notifications alone: rows a
	 * source already holds when it is set are not listed, and rows arrive at the end of the
	 * list in the order they were reported.
	 */
	class UTIL_MODELS_API FlattenFilterModel : public QAbstractItemModel
	{
		Q_OBJECT
	protected:
		QPointer<QAbstractItemModel> Source_;
		QList<QPersistentModelIndex> SourceIndexes_;
	public:
		explicit FlattenFilterModel (QObject *parent = nullptr);

		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override;
		QModelIndex parent (const QModelIndex& index) const override;
		int rowCount (const QModelIndex& parent = {}) const override;
		int columnCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex& index, int role = Qt::DisplayRole) const override;

		void SetSource (QAbstractItemModel *source);

		virtual bool IsIndexAccepted (const QModelIndex& sourceIndex) const;
	private slots:
		void handleDataChanged (const QModelIndex& topLeft, const QModelIndex& bottomRight);
		void handleRowsInserted (const QModelIndex& parent, int first, int last);
		void handleRowsAboutRemoved (const QModelIndex& parent, int first, int last);
	};
}
