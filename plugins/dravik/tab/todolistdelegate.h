#pragma once

#include <QStyledItemDelegate>

namespace Velnor::Dravik
{
	/** Strikes out finished tasks when the settings ask for it, draws the
	 * percentage as a progress bar and edits tags and dates with editors
	 * of their own.
	 */
	class TodoListDelegate : public QStyledItemDelegate
	{
		Q_OBJECT

		QWidget * const View_;
	public:
		/** The parent is the view: its style draws the progress bars.
		 */
		explicit TodoListDelegate (QWidget *view);

		void paint (QPainter *painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
		QWidget* createEditor (QWidget *parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
		void updateEditorGeometry (QWidget *editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
	};
}
