/*
 * Builds the login prompt in its constructor and lets the caller read the result through three
 * getters. The getters return the current widget contents whichever button closed the dialog, so a
 * caller has to check for QDialog::Accepted before using them.
 */
#include "network/authenticationdialog.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Velnor
{
	AuthenticationDialog::AuthenticationDialog (const QString& message,
			const QString& login,
			const QString& password,
			QWidget *parent)
	: QDialog { parent }
	, Message_ { new QLabel { message } }
	, LoginEdit_ { new QLineEdit { login } }
	, PasswordEdit_ { new QLineEdit { password } }
	, SaveCredentials_ { new QCheckBox { tr ("Save credentials") } }
	{
		setObjectName ("AuthenticationDialog");
		setWindowTitle (tr ("Authentication required"));
		resize (358, 176);

		Message_->setObjectName ("Message_");
		Message_->setTextFormat (Qt::RichText);
		Message_->setWordWrap (true);
		LoginEdit_->setObjectName ("LoginEdit_");
		PasswordEdit_->setObjectName ("PasswordEdit_");
		// The mask also covers a prefilled password. PasswordText still returns the real
		// characters, because the echo mode changes the display alone.
		PasswordEdit_->setEchoMode (QLineEdit::Password);
		SaveCredentials_->setObjectName ("SaveCredentials_");

		const auto form = new QFormLayout;
		form->addRow (tr ("Login:"), LoginEdit_);
		form->addRow (tr ("Password:"), PasswordEdit_);

		const auto buttons = new QDialogButtonBox { QDialogButtonBox::Ok | QDialogButtonBox::Cancel };
		connect (buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
		connect (buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

		// The widgets were created without a parent. Adding them to the dialog's layout makes the
		// dialog their parent, so they are deleted with it.
		const auto layout = new QVBoxLayout { this };
		layout->addWidget (Message_);
		layout->addLayout (form);
		layout->addWidget (SaveCredentials_);
		layout->addWidget (buttons);
	}

	QString AuthenticationDialog::LoginText () const
	{
		return LoginEdit_->text ();
	}

	QString AuthenticationDialog::PasswordText () const
	{
		return PasswordEdit_->text ();
	}

	bool AuthenticationDialog::IsSaveRequested () const
	{
		return SaveCredentials_->isChecked ();
	}
}
