#pragma once

#include <QWidget>

class QAbstractItemModel;
class QTreeView;

namespace Velnor
{
	/** The plug-in list page: the plug-in list model in a view.
	 */
	class PluginManagerDialog : public QWidget
	{
		Q_OBJECT

		QTreeView *View_;
	public:
		explicit PluginManagerDialog (QAbstractItemModel *model, QWidget *parent = nullptr);
	};
}
