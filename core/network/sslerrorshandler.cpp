/*
 * Decides whether a reply's SSL errors are ignored, from a stored exception or by asking the user.
 * All the work starts in the constructor, which blocks in a local event loop until the dialog is
 * answered or the reply ends. If the reply ends first, the object lives on with the open dialog to
 * store a late answer. It deletes itself on each path, so it must be created with new.
 */
#include "network/sslerrorshandler.h"
#include <util/util/signature.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <util/util/settingsstorefile.h>
#include <QtDebug>
#include <util/network/sslexceptionkeys.h>
#include "network/sslerrorsdialog.h"

namespace Velnor
{
	SslErrorsHandler::SslErrorsHandler (QNetworkReply *reply, const QList<QSslError>& errors, QObject *parent)
	: QObject { parent }
	, Settings_ { Util::NewSettingsStore (QCoreApplication::organizationName (), QCoreApplication::applicationName ()),
			[] (QSettings *settings)
			{
				// Closes the group that the constructor body opens, before the store is deleted.
				settings->endGroup ();
				delete settings;
			} }
	{
		Settings_->beginGroup ("SSL exceptions");
		const auto& keys = Settings_->childKeys ();

		const auto& url = reply->url ();
		const auto& resource = Util::GetSslExceptionResource (url);
		const auto& host = url.host (QUrl::FullyDecoded);

		const auto& resourceKey = Util::EncodeSslExceptionKey (resource);
		const auto& hostKey = Util::EncodeSslExceptionKey (host);
		if (keys.contains (resourceKey) || keys.contains (hostKey))
		{
			// The narrower entry wins: with false stored for the resource and true for its host,
			// the errors are not ignored. A stored false simply leaves the reply to fail.
			const auto& key = keys.contains (resourceKey) ? resourceKey : hostKey;
			if (Settings_->value (key).toBool ())
				reply->ignoreSslErrors ();
			deleteLater ();
			return;
		}

		// The dialog deletes itself on closing, so a QPointer is used to notice when it is gone.
		const QPointer<SslErrorsDialog> dialog = new SslErrorsDialog { resource, errors };
		dialog->setAttribute (Qt::WA_DeleteOnClose);
		dialog->open ();

		// The reply may finish or be destroyed while the user decides.
		QPointer<QNetworkReply> guardedReply { reply };
		int dialogResult = QDialog::Rejected;
		int choice = SslErrorsDialog::RememberNot;

		// The loop is the context object of the three connections below. They end with it when the
		// constructor returns, so their references to local variables cannot outlive those
		// variables.
		QEventLoop loop;
		connect (reply,
				&QNetworkReply::finished,
				&loop,
				[&loop, reply]
				{
					qDebug () << "reply died, gonna exit" << reply->error ();
					if (loop.isRunning ())
						loop.exit (1);
				});
		connect (reply,
				&QObject::destroyed,
				&loop,
				[&loop]
				{
					qDebug () << "reply destroyed, gonna exit";
					if (loop.isRunning ())
						loop.exit (1);
				});
		connect (dialog,
				&QDialog::finished,
				&loop,
				[&loop, &dialogResult, &choice, dialog] (int result)
				{
					qDebug () << "dialog finished" << result;
					dialogResult = result;
					choice = dialog->GetRememberChoice ();
					if (loop.isRunning ())
						loop.exit (0);
				});

		// Exit code 0 means the user answered; 1 means the reply finished or was destroyed first.
		if (loop.exec () == 0)
		{
			// The answer is stored before the reply is checked, so it is kept even if the reply
			// has gone meanwhile.
			StoreChoice (dialogResult, choice, resource, host);
			deleteLater ();

			if (!guardedReply)
				return;

			// Errors other than a failed handshake mean the reply has already ended for another
			// reason, so ignoring SSL errors would have no use.
			switch (guardedReply->error ())
			{
			case QNetworkReply::NoError:
				break;
			case QNetworkReply::SslHandshakeFailedError:
				qWarning () << VELNOR_FUNC_INFO
						<< "got SSL handshake error in handleSslErrors, but let's try to continue";
				break;
			default:
				return;
			}

			if (dialogResult == QDialog::Accepted)
				guardedReply->ignoreSslErrors ();
			return;
		}

		if (!dialog)
		{
			deleteLater ();
			return;
		}

		// The reply is over but the dialog is still open. A later answer is stored for future
		// requests, and the dialog's destruction then removes this handler.
		connect (dialog,
				&QDialog::finished,
				this,
				[this, dialog, resource, host] (int result)
				{
					StoreChoice (result, dialog->GetRememberChoice (), resource, host);
				});
		connect (dialog,
				&QObject::destroyed,
				this,
				&QObject::deleteLater);
	}

	// Refusals are stored as false, so they too are applied next time without asking. RememberNot
	// falls to the default case and writes nothing.
	void SslErrorsHandler::StoreChoice (int result, int choice, const QString& resource, const QString& host)
	{
		const bool accepted = result == QDialog::Accepted;
		switch (choice)
		{
		case SslErrorsDialog::RememberFile:
			Settings_->setValue (Util::EncodeSslExceptionKey (resource), accepted);
			break;
		case SslErrorsDialog::RememberHost:
			Settings_->setValue (Util::EncodeSslExceptionKey (host), accepted);
			break;
		default:
			break;
		}
	}
}
