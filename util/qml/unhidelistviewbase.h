#pragma once

#include <functional>
#include <QList>
#include <QQuickWidget>
#include <interfaces/core/icoreproxy.h>
#include "qmlconfig.h"

class QStandardItem;
class QStandardItemModel;

namespace Velnor::Util
{
	class UnhideListModel;

	/** A frameless, translucent popup of "UnhideListView.qml" listing hidden
	 * items the user may bring back.
	 *
	 * It deletes itself when the document asks to close and 800 ms after the
	 * mouse has left it; it is gone at once (at the next return to the event
	 * loop) when the document cannot be found or loaded.
	 */
	class UTIL_QML_API UnhideListViewBase : public QQuickWidget
	{
		Q_OBJECT

		UnhideListModel * const Model_;
	public:
		using ModelFiller_f = std::function<void (QStandardItemModel*)>;

		/** The filler gets the model before the document is loaded.
		 */
		UnhideListViewBase (const ICoreProxy_ptr& proxy,
				const ModelFiller_f& filler,
				QWidget *parent = nullptr);

		/** Appends the items as rows; the model takes them over.
		 */
		void SetItems (const QList<QStandardItem*>& items);
	signals:
		void itemUnhideRequested (const QString& item);
	};
}
