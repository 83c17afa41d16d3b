#pragma once

#include <QQuickItem>
#include <QVariant>

class QMimeData;

namespace Velnor::Lumbrick
{
	/** A QML item that takes dropped images and texts.
	 */
	class DropArea : public QQuickItem
	{
		Q_OBJECT
		Q_PROPERTY (bool acceptingDrops READ GetAcceptingDrops WRITE SetAcceptingDrops NOTIFY acceptingDropsChanged)
	public:
		explicit DropArea (QQuickItem *parent = nullptr);

		bool GetAcceptingDrops () const;
		void SetAcceptingDrops (bool accepting);

		/** The image of the data if it holds one, else its plain text, else a null QVariant.
		 */
		static QVariant GetPayload (const QMimeData *data);
	protected:
		void dragEnterEvent (QDragEnterEvent *event) override;
		void dragLeaveEvent (QDragLeaveEvent *event) override;
		void dropEvent (QDropEvent *event) override;
	signals:
		void acceptingDropsChanged (bool accepting);
		void dragEntered (const QVariant& data);
		void dragLeft ();
		void dataDropped (const QVariant& data);
	};
}
