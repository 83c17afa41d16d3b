/*
 * Turns the entry into its digest and compares that with the stored one, so the check does not
 * need the stored password in plain form. A cancelled dialog yields an empty entry, and a mismatch
 * is then refused without an error box.
 */
#include "shell/startuppassword.h"
#include <QCryptographicHash>
#include <QInputDialog>
#include <QMessageBox>

namespace Velnor
{
	QString DigestStartupPassword (const QString& password)
	{
		return QString::fromLatin1 (QCryptographicHash::hash (password.toUtf8 (), QCryptographicHash::Sha1).toHex ());
	}

	bool AskStartupPassword (const QString& storedDigest)
	{
		if (storedDigest.isEmpty ())
			return true;

		const auto& entered = QInputDialog::getText (nullptr,
				QObject::tr ("Startup password"),
				QObject::tr ("Enter startup password for Velnor:"),
				QLineEdit::Password);
		// The comparison is case-sensitive: a digest stored in upper case would not match.
		if (DigestStartupPassword (entered) == storedDigest)
			return true;

		if (!entered.isEmpty ())
			QMessageBox::critical (nullptr,
					"Velnor",
					QObject::tr ("Sorry, incorrect password"));
		return false;
	}
}
