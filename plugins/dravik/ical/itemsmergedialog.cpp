#include "itemsmergedialog.h"
#include <QCoreApplication>
#include "ui_itemsmergedialog.h"

namespace Velnor::Dravik
{
	ItemsMergeDialog::ItemsMergeDialog (int count, QWidget *parent)
	: QDialog { parent }
	, Ui_ { std::make_unique<Ui::ItemsMergeDialog> () }
	{
		Ui_->setupUi (this);
		Ui_->TextLabel_->setText (QCoreApplication::translate ("ItemsMergeDialog",
				"There are %n items to import. How would you like to merge similar tasks?",
				nullptr, count));
	}

	ItemsMergeDialog::~ItemsMergeDialog () = default;

	MergeOptions::Priority ItemsMergeDialog::GetPriority () const
	{
		return Ui_->PrioImport_->isChecked () ? MergeOptions::Imported : MergeOptions::Current;
	}

	MergeOptions::SameTitleAction ItemsMergeDialog::GetSameTitleAction () const
	{
		return Ui_->TitleMerge_->isChecked () ? MergeOptions::Merge : MergeOptions::LeaveDistinct;
	}

	MergeOptions ItemsMergeDialog::GetOptions () const
	{
		return { GetPriority (), GetSameTitleAction () };
	}
}
