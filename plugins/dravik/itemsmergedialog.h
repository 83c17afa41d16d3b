#pragma once

#include <QDialog>
#include "itemsmerger.h"
#include "ui_itemsmergedialog.h"

namespace Velnor::Dravik
{
	/** Asks how the tasks of an import meet the current ones.
	 */
	class ItemsMergeDialog : public QDialog
	{
		Q_OBJECT

		Ui::ItemsMergeDialog Ui_;
	public:
		ItemsMergeDialog (int count, QWidget *parent = nullptr);

		MergeOptions::Priority GetPriority () const;
		MergeOptions::SameTitleAction GetSameTitleAction () const;
		MergeOptions GetOptions () const;
	};
}
