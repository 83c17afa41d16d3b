#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QCheckBox;

namespace Velnor
{
	/** Asks for a login and a password, prefilled, with a "Save credentials"
	 * choice.
	 */
	class AuthenticationDialog : public QDialog
	{
		Q_OBJECT

		QLabel * const Message_;
		QLineEdit * const LoginEdit_;
		QLineEdit * const PasswordEdit_;
		QCheckBox * const SaveCredentials_;
	public:
		/** The message is rich text: the caller escapes what it quotes.
		 */
		AuthenticationDialog (const QString& message,
				const QString& login,
				const QString& password,
				QWidget *parent = nullptr);

		QString LoginText () const;
		QString PasswordText () const;
		bool IsSaveRequested () const;
	};
}
