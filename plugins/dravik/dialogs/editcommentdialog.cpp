/*
 * Puts a task's title in a label and its comment in an editable field for the caller to read back.
 */
#include "editcommentdialog.h"
#include "ui_editcommentdialog.h"

namespace Velnor::Dravik
{
	EditCommentDialog::EditCommentDialog (const QString& title, const QString& comment, QWidget *parent)
	: QDialog { parent }
	, Ui_ { std::make_unique<Ui::EditCommentDialog> () }
	{
		Ui_->setupUi (this);
		Ui_->TaskNameLabel_->setText (title);
		// setText () detects whether the comment is HTML or plain text.
		Ui_->EditField_->setText (comment);
	}

	EditCommentDialog::~EditCommentDialog () = default;

	QString EditCommentDialog::GetComment () const
	{
		return Ui_->EditField_->toHtml ();
	}
}
