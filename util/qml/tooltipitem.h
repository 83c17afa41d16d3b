#pragma once

#include <QQuickItem>
#include <QTimer>
#include "qmlconfig.h"

namespace Velnor::Util
{
	/** Shows a plain tooltip with its text once the mouse has rested on the
	 * item for a second.
	 */
	class UTIL_QML_API ToolTipItem : public QQuickItem
	{
		Q_OBJECT

		Q_PROPERTY (QString text READ GetText WRITE SetText NOTIFY textChanged)
		Q_PROPERTY (bool containsMouse READ ContainsMouse NOTIFY containsMouseChanged)

		QTimer ShowTimer_;
		QString Text_;
		bool ContainsMouse_ = false;
	public:
		explicit ToolTipItem (QQuickItem *parent = nullptr);

		void SetText (const QString& text);
		QString GetText () const;

		bool ContainsMouse () const;

		void ShowToolTip (const QString& text) const;
	protected:
		void hoverEnterEvent (QHoverEvent *event) override;
		void hoverLeaveEvent (QHoverEvent *event) override;
	public slots:
		void showToolTip ();
	signals:
		void textChanged ();
		void containsMouseChanged ();
	};
}
