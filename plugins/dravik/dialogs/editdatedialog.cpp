/*
 * Fills a date and a time widget from one date-time and joins them into one again when read.
 */
#include "editdatedialog.h"
#include "ui_editdatedialog.h"

namespace Velnor::Dravik
{
	EditDateDialog::EditDateDialog (const QDateTime& dateTime, QWidget *parent)
	: QDialog { parent }
	, Ui_ { std::make_unique<Ui::EditDateDialog> () }
	{
		Ui_->setupUi (this);
		// Without a valid value the widgets keep what the form set up.
		if (!dateTime.isValid ())
			return;

		Ui_->DateEdit_->setSelectedDate (dateTime.date ());
		Ui_->TimeEdit_->setTime (dateTime.time ());
	}

	EditDateDialog::~EditDateDialog () = default;

	QDateTime EditDateDialog::GetDateTime () const
	{
		return { Ui_->DateEdit_->selectedDate (), Ui_->TimeEdit_->time (), Qt::LocalTime };
	}
}
