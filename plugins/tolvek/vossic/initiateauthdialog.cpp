/*
 * Fills the dialog from the contact and keeps the question field and the OK button in step with
 * the chosen method and the typed answer.
 */
#include "initiateauthdialog.h"
#include <QPushButton>
#include <QtDebug>
#include <interfaces/tolvek/iclentry.h>
#include "ui_initiateauthdialog.h"

namespace Velnor::Tolvek::Vossic
{
	InitiateAuthDialog::InitiateAuthDialog (ICLEntry *entry)
	: Ui_ { std::make_unique<Ui::InitiateAuthDialog> () }
	{
		Ui_->setupUi (this);
		Ui_->TextLabel_->setText (tr ("Choose authentication method for %1 (%2):")
				.arg (entry->DisplayName ().toHtmlEscaped (), entry->VisibleId ().toHtmlEscaped ()));
		// Run once by hand so that both widgets match the starting values; setupUi has to come
		// first.
		on_MethodBox__currentIndexChanged ();
		on_Answer__textChanged ();
	}

	InitiateAuthDialog::~InitiateAuthDialog () = default;

	SmpMethod InitiateAuthDialog::GetMethod () const
	{
		// The items in the form must keep this order; another index, such as -1 for no selection,
		// ends in the warning.
		switch (Ui_->MethodBox_->currentIndex ())
		{
		case 0:
			return SmpMethod::Question;
		case 1:
			return SmpMethod::SharedSecret;
		}

		qWarning () << Q_FUNC_INFO << "unknown UI method";
		return SmpMethod::SharedSecret;
	}

	QString InitiateAuthDialog::GetQuestion () const
	{
		return Ui_->Question_->text ();
	}

	QString InitiateAuthDialog::GetAnswer () const
	{
		return Ui_->Answer_->text ();
	}

	// Qt connects this slot by its name, so it must follow the widget's name.
	void InitiateAuthDialog::on_MethodBox__currentIndexChanged ()
	{
		Ui_->Question_->setEnabled (GetMethod () == SmpMethod::Question);
	}

	void InitiateAuthDialog::on_Answer__textChanged ()
	{
		// An empty secret would let a peer who also types nothing pass as verified.
		Ui_->buttonBox->button (QDialogButtonBox::Ok)->setEnabled (!GetAnswer ().isEmpty ());
	}
}
