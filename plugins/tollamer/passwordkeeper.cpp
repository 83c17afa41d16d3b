/*
 * Finds a password in memory, in the credential store or in persistent storage, and otherwise asks
 * the user. Request either answers at once or queues the caller; Ask shows the dialog once the
 * gate lets it, and Answer keeps the entry and calls everyone queued under that key.
 */
#include "passwordkeeper.h"
#include <QInputDialog>
#include <QMainWindow>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <interfaces/core/irootwindowsmanager.h>
#include <util/db/credentialstore.h>
#include <util/util/signature.h>
#include <util/xpc/passutils.h>
#include <util/xpc/util.h>
#include "windowshowngate.h"

namespace Velnor::Tollamer
{
	PasswordKeeper::PasswordKeeper (std::shared_ptr<Util::ICredentialStore> store,
			const ICoreProxy_ptr& proxy,
			QObject *parent)
	: QObject { parent }
	, Store_ { std::move (store) }
	, Proxy_ { proxy }
	, Gate_ { new WindowShownGate { proxy ? proxy->GetRootWindowsManager () : nullptr, this } }
	{
	}

	PasswordKeeper::~PasswordKeeper ()
	{
		// A dialog's parent is the main window or nothing, so it would not go with the keeper by
		// itself. Entries already deleted read as null, which delete accepts.
		for (const auto& prompt : Prompts_)
			delete prompt.data ();
	}

	void PasswordKeeper::Request (const QString& key,
			const QString& prompt,
			bool rejected,
			QObject *depender,
			std::function<void (QString)> cont)
	{
		// A rejected password also skips Find, which could hand the same one out again from the
		// store.
		if (rejected)
			Known_.remove (key);
		else
		{
			if (!Known_.contains (key))
				if (const auto& found = Find (key); !found.isEmpty ())
					Known_ [key] = found;
			if (Known_.contains (key))
			{
				cont (Known_.value (key));
				return;
			}
		}

		auto& waiters = Waiting_ [key];
		// The flag tells a request made without a depender from one whose depender has since been
		// destroyed, as the pointer is null in both cases.
		waiters.append ({ depender != nullptr, depender, std::move (cont) });
		// Only the first request for a key opens a prompt. Later ones join the list and share its
		// answer.
		if (waiters.size () == 1)
			Gate_->Run ([this, key, prompt] { Ask (key, prompt); });
	}

	QString PasswordKeeper::Find (const QString& key) const
	{
		const auto& stored = Store_->Read (key);
		if (stored.IsOk ())
			return stored.Secret_;

		// A persistent-storage plug-in of another maker may keep it.
		return Util::GetPersistentData (key.toUtf8 (), Proxy_).toString ();
	}

	void PasswordKeeper::Ask (const QString& key, const QString& prompt)
	{
		const auto rootWM = Proxy_ ? Proxy_->GetRootWindowsManager () : nullptr;
		const auto dialog = new QInputDialog { rootWM ? rootWM->GetPreferredWindow () : nullptr };
		dialog->setAttribute (Qt::WA_DeleteOnClose);
		dialog->setWindowTitle (tr ("Tollamer"));
		dialog->setInputMode (QInputDialog::TextInput);
		dialog->setTextEchoMode (QLineEdit::Password);
		dialog->setLabelText (prompt);
		connect (dialog,
				&QInputDialog::accepted,
				this,
				[this, key, dialog] { Answer (key, dialog->textValue ()); });
		connect (dialog,
				&QInputDialog::rejected,
				this,
				[this, key] { Answer (key, {}); });
		Prompts_ << dialog;
		// show returns at once, so the answer arrives later through the connections above.
		dialog->show ();
		dialog->raise ();
		dialog->activateWindow ();
	}

	void PasswordKeeper::Answer (const QString& key, const QString& password)
	{
		Prompts_.removeAll (QPointer<QInputDialog> {});
		if (!password.isEmpty ())
			Keep (key, password);

		// take empties the entry before any continuation runs. One that requests the same key
		// again therefore starts a new list and gets a new prompt.
		for (const auto& waiter : Waiting_.take (key))
			if (!waiter.HasDepender_ || waiter.Depender_)
				waiter.Cont_ (password);
	}

	void PasswordKeeper::Keep (const QString& key, const QString& password)
	{
		// Memory comes first, so the password serves this run even when the write below fails.
		Known_ [key] = password;

		const auto& written = Store_->Write (key, password);
		if (written.IsOk ())
			return;

		qWarning () << VELNOR_FUNC_INFO
				<< "the password of"
				<< key
				<< "is not saved:"
				<< written.Error_;
		// Each failure is logged, but the notification is sent once per keeper.
		if (ToldNotSaved_)
			return;
		ToldNotSaved_ = true;

		if (const auto em = Proxy_ ? Proxy_->GetEntityManager () : nullptr)
			em->HandleEntity (Util::MakeNotification ("Tollamer",
					tr ("The password could not be saved: no keyring is available. "
						"It is used until you quit, and asked for again at the next start."),
					PriorityWarning));
	}
}
