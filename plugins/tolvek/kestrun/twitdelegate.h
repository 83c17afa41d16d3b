#pragma once

#include <QStyledItemDelegate>
#include <QUrl>

class QMouseEvent;

namespace Velnor::Tolvek::Kestrun
{
	class Plugin;

	/** What a click on a link of a status does.
	 */
	struct LinkAction
	{
		enum class Kind
		{
			/** Nothing: another "twitter://" link, or an address that is not http or https. */
			None,
			/** The address goes to the core as an entity. */
			HandToCore,
			/** A timeline of the user Text_ opens. */
			OpenUser,
			/** A search for Text_ opens. */
			OpenSearch,
			/** The photo is fetched and shown in a pop-up. */
			ShowPhoto
		} Kind_ = Kind::None;

		QUrl Url_;
		QString Text_;
	};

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

		/** The address a link marks in the status text: from its first "http" on.
		 */
		static QString GetLinkAddress (const QString& anchor);

		/** What a click on the anchor does, with the "inline_photo" setting given.
		 */
		static LinkAction ResolveLink (const QString& anchor, bool inlinePhoto);
	private:
		QString AnchorAt (const QStyleOptionViewItem& option, const QModelIndex& index, const QPointF& pos) const;
		void HandleClick (const QStyleOptionViewItem& option, const QModelIndex& index, const QMouseEvent *event);
	private slots:
		void showImage ();
	};
}
