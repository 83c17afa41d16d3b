/*
 * Builds a small dialog showing the program's name and the application version set when it is
 * made; its Close button has the reject role, hence the connection to rejected ().
 */
#include "windows/aboutdialog.h"
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace Velnor
{
	AboutDialog::AboutDialog (QWidget *parent)
	: QDialog { parent }
	{
		setWindowTitle (tr ("About Velnor"));
		const auto lay = new QVBoxLayout { this };
		lay->addWidget (new QLabel { "<h2>Velnor</h2>" + QCoreApplication::applicationVersion () });
		const auto buttons = new QDialogButtonBox { QDialogButtonBox::Close };
		connect (buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
		lay->addWidget (buttons);
	}
}
