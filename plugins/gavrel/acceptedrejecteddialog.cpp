/*
 * Shows the SSL decisions in a two-column view and passes the user's edits to the model, which
 * writes them to the settings. The settings group opened in the constructor must stay open as long
 * as the dialog lives, because the model reads and writes keys relative to it.
 */
#include "acceptedrejecteddialog.h"
#include "ui_acceptedrejecteddialog.h"
#include <QCoreApplication>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <util/util/settingsstorefile.h>
#include "exceptionsmodel.h"

namespace Velnor::Gavrel
{
	AcceptedRejectedDialog::AcceptedRejectedDialog (QWidget *parent)
	: QDialog { parent }
	, Ui_ { std::make_unique<Ui::AcceptedRejectedDialog> () }
	, Settings_ { Util::OpenSettingsStore (QCoreApplication::organizationName (), QCoreApplication::applicationName ()) }
	, Model_ { new ExceptionsModel { *Settings_, this } }
	{
		// Must come before Populate (), which lists the keys of the current group.
		Settings_->beginGroup ("SSL exceptions");

		Model_->setHorizontalHeaderLabels ({ tr ("Address"), tr ("State") });
		Model_->Populate ();

		Ui_->setupUi (this);

		// The header's own default is descending: open in the order the list was read.
		Ui_->View_->header ()->setSortIndicator (0, Qt::AscendingOrder);
		Ui_->View_->setModel (Model_);
		connect (Ui_->View_,
				&QAbstractItemView::doubleClicked,
				this,
				&AcceptedRejectedDialog::toggleState);
		// The viewport gets its real width only once the dialog is laid out, so the columns are
		// sized from the event loop.
		QTimer::singleShot (0, this, &AcceptedRejectedDialog::adjustWidths);

		// setModel () installs a new selection model, so this connection has to follow it.
		connect (Ui_->View_->selectionModel (),
				&QItemSelectionModel::selectionChanged,
				this,
				&AcceptedRejectedDialog::handleSelectionChanged);
		handleSelectionChanged ();
	}

	AcceptedRejectedDialog::~AcceptedRejectedDialog ()
	{
		Settings_->endGroup ();
	}

	// Connected by name through setupUi (): the widget is RemoveButton_, hence the double
	// underscore.
	void AcceptedRejectedDialog::on_RemoveButton__released ()
	{
		const auto& rows = Ui_->View_->selectionModel ()->selectedRows (0);
		if (rows.isEmpty ())
			return;

		const auto answer = QMessageBox::question (this,
				tr ("Remove exceptions"),
				tr ("Are you sure you want to remove %n exception(s)?", nullptr, rows.size ()),
				QMessageBox::Yes | QMessageBox::No);
		if (answer != QMessageBox::Yes)
			return;

		Model_->RemoveRows (rows);
	}

	void AcceptedRejectedDialog::handleSelectionChanged ()
	{
		Ui_->RemoveButton_->setEnabled (!Ui_->View_->selectionModel ()->selectedRows (0).isEmpty ());
	}

	void AcceptedRejectedDialog::toggleState (const QModelIndex& index)
	{
		Model_->ToggleState (index);
	}

	void AcceptedRejectedDialog::adjustWidths ()
	{
		const auto width = Ui_->View_->viewport ()->width ();
		// The state column keeps 150 pixels and the address gets the rest: a viewport of 600 gives
		// 450 and 150.
		Ui_->View_->setColumnWidth (0, width - 150);
		Ui_->View_->setColumnWidth (1, 150);
	}
}
