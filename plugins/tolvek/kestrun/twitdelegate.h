#pragma once

#include <QStyledItemDelegate>

class QMouseEvent;

namespace Velnor::Tolvek::Kestrun
{
	class Plugin;

	/** Draws a status row (avatar, text, author, time) and acts on its links.
	 */
	class TwitDelegate : public QStyledItemDelegate
	{
		Q_OBJECT

		Plugin * const Plugin_;
		QWidget * const ParentWidget_;
	public:
		/** The row height without a status, and the least of every row.
		 */
		static constexpr int MinimumHeight = 58;

		TwitDelegate (QWidget *parent, Plugin *plugin);

		void paint (QPainter *painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
		QSize sizeHint (const QStyleOptionViewItem& option, const QModelIndex& index) const override;
		bool editorEvent (QEvent *event, QAbstractItemModel *model,
				const QStyleOptionViewItem& option, const QModelIndex& index) override;

		/** Whether a link's address may leave the plug-in: http and https only.
		 */
		static bool IsDispatchable (const QUrl& url);
	private:
		QString AnchorAt (const QStyleOptionViewItem& option, const QModelIndex& index, const QPointF& pos) const;
		void HandleClick (const QStyleOptionViewItem& option, const QModelIndex& index, const QMouseEvent *event);
		void HandleAddress (const QUrl& url);
	private slots:
		void showImage ();
	};
}
