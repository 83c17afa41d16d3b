/*
 * Puts one question to the user before an import and turns the answer into MergeOptions. The
 * constructor fills in the task count, and the choices are read from the form's widgets when a
 * getter is called, so no copy of them can get out of step. The note about an early end of reading
 * stays hidden until SetReadError gets a non-empty error.
 */
#include "itemsmergedialog.h"
#include <algorithm>
#include <QCoreApplication>
#include <QLayout>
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
		Ui_->ReadErrorLabel_->hide ();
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

	void ItemsMergeDialog::SetReadError (const QString& error)
	{
		Ui_->ReadErrorLabel_->setText (QCoreApplication::translate ("ItemsMergeDialog",
				"Reading stopped early: %1. The tasks after it are not imported.").arg (error));
		Ui_->ReadErrorLabel_->setVisible (!error.isEmpty ());
		if (error.isEmpty ())
			return;

		// The form's height leaves no room for the wrapped note.
		layout ()->activate ();
		// The width stays and the height only grows: 300 with 340 needed becomes 340, while 400
		// stays 400.
		resize (width (), std::max (height (), layout ()->totalHeightForWidth (width ())));
	}
}
