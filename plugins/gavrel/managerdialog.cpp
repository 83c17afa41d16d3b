/*
 * Lets the user browse the system and the imported certificates, import or remove the latter, and
 * enable or disable the former. The trees show the manager's own models, so changes made through
 * the manager appear without a refresh here. The buttons follow the selection, and GetSelectedCert
 * () gives a null certificate both for no selection and for a group row.
 */
#include "managerdialog.h"
#include "ui_managerdialog.h"
#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSslCertificate>
#include "certsmodel.h"
#include "manager.h"

namespace Velnor::Gavrel
{
	ManagerDialog::ManagerDialog (Manager *manager, QWidget *parent)
	: QDialog { parent }
	, Ui_ { std::make_unique<Ui::ManagerDialog> () }
	, Manager_ { manager }
	{
		Ui_->setupUi (this);

		// Asking for this model makes the manager read the system's certificates if it hasn't yet.
		Ui_->SystemTree_->setModel (Manager_->GetSystemModel ());
		Ui_->LocalTree_->setModel (Manager_->GetLocalModel ());

		// Each view gets its selection model from setModel (), so the connections come after it.
		connect (Ui_->SystemTree_->selectionModel (),
				&QItemSelectionModel::selectionChanged,
				this,
				&ManagerDialog::updateSystemButtons);
		updateSystemButtons ();

		connect (Ui_->LocalTree_->selectionModel (),
				&QItemSelectionModel::selectionChanged,
				this,
				&ManagerDialog::updateLocalButtons);
		updateLocalButtons ();
	}

	ManagerDialog::~ManagerDialog () = default;

	QSslCertificate ManagerDialog::GetSelectedCert (QTreeView *view)
	{
		const auto& rows = view->selectionModel ()->selectedRows (0);
		if (rows.isEmpty ())
			return QSslCertificate {};
		return rows.value (0).data (CertsModel::CertificateRole).value<QSslCertificate> ();
	}

	namespace
	{
		// Reads the paths and returns each distinct certificate once. The result is ordered by
		// digest, not by the order of the paths.
		QList<QSslCertificate> ReadCertFiles (const QStringList& paths)
		{
			QList<QPair<QByteArray, QSslCertificate>> pairs;
			// Each path is tried as PEM and as DER, whatever its suffix; a format that doesn't fit
			// yields no certificates.
			for (const auto& path : paths)
				for (const auto format : { QSsl::Pem, QSsl::Der })
					for (const auto& cert : QSslCertificate::fromPath (path, format, QSslCertificate::PatternSyntax::FixedString))
						if (!cert.isNull ())
							pairs.append ({ cert.digest (QCryptographicHash::Md5), cert });

			// std::unique () drops only neighbours, so equal digests must first be brought
			// together. Digests X, Y, X become X, X, Y and then X, Y.
			std::stable_sort (pairs.begin (), pairs.end (),
					[] (const auto& left, const auto& right) { return left.first < right.first; });
			pairs.erase (std::unique (pairs.begin (), pairs.end (),
						[] (const auto& left, const auto& right) { return left.first == right.first; }),
					pairs.end ());

			QList<QSslCertificate> result;
			for (const auto& pair : pairs)
				result << pair.second;
			return result;
		}
	}

	void ManagerDialog::on_AddLocal__released ()
	{
		const auto& paths = QFileDialog::getOpenFileNames (this,
				tr ("Select certificate files"),
				QDir::homePath (),
				"Certificates (*.crt *.pem);;All files (*)");
		if (paths.isEmpty ())
			return;

		const auto& certs = ReadCertFiles (paths);
		if (certs.isEmpty ())
		{
			QMessageBox::warning (this,
					tr ("Certificates import"),
					tr ("No valid certificates could be found."));
			return;
		}

		const auto added = Manager_->AddCerts (certs);
		// Null certificates were filtered out on reading, so a count of 0 means that the manager
		// already had all of them, as system or imported ones.
		if (added > 0)
		{
			// A single imported file gets no message; the count is reported for several paths or a
			// directory.
			if (paths.size () != 1 || QFileInfo { paths.value (0) }.isDir ())
				QMessageBox::information (this,
						tr ("Certificates import"),
						tr ("%n certificate(s) were added.", nullptr, added));
		}
		else
			QMessageBox::warning (this,
					tr ("Certificates import"),
					tr ("No certificates were added. Very likely all of them are "
						"already present in the system certificates database."));
	}

	// Removes the selected certificate or, if a group is selected, all certificates in it.
	void ManagerDialog::on_RemoveLocal__released ()
	{
		const auto& cert = GetSelectedCert (Ui_->LocalTree_);
		if (!cert.isNull ())
		{
			Manager_->RemoveCert (cert);
			return;
		}

		const auto& rows = Ui_->LocalTree_->selectionModel ()->selectedRows (0);
		if (rows.isEmpty ())
			return;

		const auto& group = rows.value (0);
		const auto model = group.model ();
		// The certificates are collected before any is removed: each removal shifts the rows, and
		// the last one removes the group itself, which makes its index stale.
		QList<QSslCertificate> certs;
		for (int i = 0; i < model->rowCount (group); ++i)
			certs << model->index (i, 0, group).data (CertsModel::CertificateRole).value<QSslCertificate> ();
		for (const auto& groupCert : certs)
			Manager_->RemoveCert (groupCert);
	}

	void ManagerDialog::updateLocalButtons ()
	{
		const bool anySelected = !Ui_->LocalTree_->selectionModel ()->selectedRows (0).isEmpty ();
		// A selected group enables the button too, since the removal handles whole groups.
		Ui_->RemoveLocal_->setEnabled (anySelected || !GetSelectedCert (Ui_->LocalTree_).isNull ());
	}

	void ManagerDialog::on_Enable__released ()
	{
		// With a group or nothing selected this passes a null certificate, which ToggleBlacklist
		// () ignores.
		Manager_->ToggleBlacklist (GetSelectedCert (Ui_->SystemTree_), false);
		// Toggling leaves the selection as it is, so no signal would update the buttons.
		updateSystemButtons ();
	}

	void ManagerDialog::on_Disable__released ()
	{
		Manager_->ToggleBlacklist (GetSelectedCert (Ui_->SystemTree_), true);
		updateSystemButtons ();
	}

	void ManagerDialog::updateSystemButtons ()
	{
		const auto& cert = GetSelectedCert (Ui_->SystemTree_);
		if (cert.isNull ())
		{
			Ui_->Enable_->setEnabled (false);
			Ui_->Disable_->setEnabled (false);
			return;
		}

		// Exactly one of the two buttons is enabled for a certificate, depending on its current
		// state.
		const bool blacklisted = Manager_->IsBlacklisted (cert);
		Ui_->Enable_->setEnabled (blacklisted);
		Ui_->Disable_->setEnabled (!blacklisted);
	}
}
