#include "windows/pluginmanagerdialog.h"
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace Velnor
{
	PluginManagerDialog::PluginManagerDialog (QAbstractItemModel *model, QWidget *parent)
	: QWidget { parent }
	, View_ { new QTreeView }
	{
		const auto layout = new QVBoxLayout { this };
		layout->setContentsMargins (0, 0, 0, 0);
		layout->addWidget (View_);

		View_->setRootIsDecorated (false);
		View_->setModel (model);
		View_->header ()->setStretchLastSection (false);
		if (model)
			View_->header ()->setSectionResizeMode (1, QHeaderView::Stretch);
	}
}
