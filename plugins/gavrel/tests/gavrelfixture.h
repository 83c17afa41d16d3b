#pragma once

// Certificates for the certificate manager's tests, made once per test program by the
// openssl program, and the helpers that read its models and answer its boxes.
#include <memory>
#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QSslSocket>
#include <QTemporaryDir>
#include <tests/support/modalanswerer.h>
#include <tests/support/opensslpeer.h>
#include <plugins/gavrel/certsmodel.h>

namespace Velnor::Gavrel::Test
{
	class CertFixture
	{
		QTemporaryDir Dir_;
		TestSupport::OpensslCerts Certs_ { Dir_.path () };
		QMap<QString, QSslCertificate> ByName_;
	public:
		/** Makes the self-signed certificates of the names and subjects. */
		bool Make (const QMap<QString, QString>& subjects)
		{
			for (auto i = subjects.begin (); i != subjects.end (); ++i)
			{
				ByName_ [i.key ()] = Certs_.MakeCa (i.key (), i.value ());
				if (ByName_ [i.key ()].isNull ())
					return false;
			}
			return true;
		}

		QSslCertificate operator[] (const QString& name) const
		{
			return ByName_.value (name);
		}

		QList<QSslCertificate> Named (const QStringList& names) const
		{
			QList<QSslCertificate> result;
			for (const auto& name : names)
				result << ByName_.value (name);
			return result;
		}

		TestSupport::OpensslCerts& GetCerts ()
		{
			return Certs_;
		}

		QString GetDir () const
		{
			return Dir_.path ();
		}
	};

	/** The errors of a handshake with the TLS server on the port; empty once encrypted. */
	inline QList<QSslError::SslError> HandshakeErrors (quint16 port)
	{
		QSslSocket socket;
		socket.connectToHostEncrypted ("127.0.0.1", port, "localhost");
		const bool encrypted = socket.waitForEncrypted (30000);
		QList<QSslError::SslError> errors;
		for (const auto& error : socket.sslHandshakeErrors ())
			errors << error.error ();
		if (!encrypted && errors.isEmpty ())
			errors << QSslError::UnspecifiedError;
		return errors;
	}

	/** The warnings logged while CollectWarnings is the message handler. */
	inline QStringList& Warnings ()
	{
		static QStringList warnings;
		return warnings;
	}

	/** A message handler that keeps the warnings and writes every message to stderr. */
	inline void CollectWarnings (QtMsgType type, const QMessageLogContext&, const QString& msg)
	{
		if (type == QtWarningMsg)
			Warnings () << msg;
		fprintf (stderr, "%s\n", qPrintable (msg));
	}

	inline QList<QSslCertificate> ModelCerts (const QAbstractItemModel& model)
	{
		QList<QSslCertificate> result;
		for (int i = 0; i < model.rowCount (); ++i)
			for (int j = 0; j < model.rowCount (model.index (i, 0)); ++j)
				result << model.index (j, 0, model.index (i, 0)).data (CertsModel::CertificateRole).value<QSslCertificate> ();
		return result;
	}

	inline QModelIndex FindCert (const QAbstractItemModel& model, const QSslCertificate& cert)
	{
		for (int i = 0; i < model.rowCount (); ++i)
			for (int j = 0; j < model.rowCount (model.index (i, 0)); ++j)
			{
				const auto& index = model.index (j, 0, model.index (i, 0));
				if (index.data (CertsModel::CertificateRole).value<QSslCertificate> () == cert)
					return index;
			}
		return {};
	}

	struct SeenBox
	{
		QMessageBox::Icon Icon_;
		QString Title_;
		QString Text_;

		bool operator== (const SeenBox& other) const
		{
			return Icon_ == other.Icon_ && Title_ == other.Title_ && Text_ == other.Text_;
		}
	};

	/** Answers the file dialog with the files (names in the directory) and records and
	 * closes every message box, answering a question with the button.
	 */
	inline std::unique_ptr<QTimer> AnswerBoxes (const QString& dir, const QStringList& files,
			QList<SeenBox>& seen, QMessageBox::StandardButton answer = QMessageBox::Ok)
	{
		return TestSupport::AnswerEveryModal ([dir, files, &seen, answer] (QWidget *widget)
				{
					if (const auto fileDialog = qobject_cast<QFileDialog*> (widget))
					{
						// As a user would: all files shown, in the directory, once it is listed.
						if (QDir { fileDialog->directory () } != QDir { dir })
						{
							fileDialog->selectNameFilter ("All files (*)");
							fileDialog->setDirectory (dir);
							return;
						}
						const auto view = fileDialog->findChild<QAbstractItemView*> ("listView");
						QStringList listed;
						for (int i = 0; i < view->model ()->rowCount (view->rootIndex ()); ++i)
							listed << view->model ()->index (i, 0, view->rootIndex ()).data ().toString ();
						for (const auto& file : files)
							if (!listed.contains (file))
								return;

						QStringList quoted;
						for (const auto& file : files)
							quoted << '"' + file + '"';
						fileDialog->findChild<QLineEdit*> ("fileNameEdit")->setText (quoted.join (' '));
						static_cast<QDialog*> (fileDialog)->accept ();
					}
					else if (const auto box = qobject_cast<QMessageBox*> (widget))
					{
						seen.append ({ box->icon (), box->windowTitle (), box->text () });
						box->button (answer) ? box->button (answer)->click () : box->reject ();
					}
					else
						widget->close ();
				});
	}
}
