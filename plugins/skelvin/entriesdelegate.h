#pragma once

#include <QStyledItemDelegate>

namespace Velnor::Skelvin
{
	/** Editors of the locales table: choice lists for language and country, a spin box
	 * for the quality.
	 */
	class EntriesDelegate : public QStyledItemDelegate
	{
	public:
		using QStyledItemDelegate::QStyledItemDelegate;

		QWidget* createEditor (QWidget *parent,
				const QStyleOptionViewItem& option,
				const QModelIndex& index) const override;
		void setEditorData (QWidget *editor, const QModelIndex& index) const override;
		void setModelData (QWidget *editor,
				QAbstractItemModel *model,
				const QModelIndex& index) const override;
	};
}
