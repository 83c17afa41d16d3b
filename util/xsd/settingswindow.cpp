/*
 * Puts a settings widget and an OK/Cancel row into a new top-level dialog and shows it without
 * waiting for an answer.
 */
#include "settingswindow.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor::Util
{
	XmlSettingsDialog* OpenXSD (const QString& title, const QString& settingsFile, BaseSettingsManager *settings)
	{
		const auto layout = new QVBoxLayout;

		const auto xsd = new XmlSettingsDialog;
		xsd->RegisterObject (settings, settingsFile);
		layout->addWidget (xsd);

		const auto buttons = new QDialogButtonBox { QDialogButtonBox::Ok | QDialogButtonBox::Cancel };
		layout->addWidget (buttons);

		const auto dialog = new QDialog;
		// Makes the dialog the parent of the settings widget and the buttons, so they are deleted
		// with it.
		dialog->setLayout (layout);

		// Slots run in the order they were connected, so the settings are applied or rolled back
		// before the dialog closes.
		QObject::connect (buttons, &QDialogButtonBox::accepted, xsd, &XmlSettingsDialog::accept);
		QObject::connect (buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
		QObject::connect (buttons, &QDialogButtonBox::rejected, xsd, &XmlSettingsDialog::reject);
		QObject::connect (buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

		dialog->setAttribute (Qt::WA_DeleteOnClose);
		dialog->setWindowTitle (title);
		dialog->show ();
		return xsd;
	}
}
