/*
 * Shows the private keys of the libotr user state as a table with one row per host account, and
 * handles the wishes to delete or generate keys. The table is rebuilt as a whole from the user
 * state and the account list. Each cell carries the account and protocol IDs in item roles, so the
 * buttons need not parse visible text. Deletion changes the user state here and is then announced
 * by a signal, while generation is only requested by one.
 */
#include "privkeymanager.h"
#include <QHash>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QtDebug>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iprotocol.h>
#include <interfaces/tolvek/iproxyobject.h>
extern "C"
{
#include <libotr/privkey.h>
}
#include "otrhandler.h"

namespace Velnor::Tolvek::Vossic
{
	// The state and the proxy are borrowed and must outlive this object. The model starts empty
	// until reloadAll runs.
	PrivKeyManager::PrivKeyManager (OtrlUserState state, IProxyObject *proxy, QObject *parent)
	: QObject { parent }
	, UserState_ { state }
	, HostProxy_ { proxy }
	, Model_ { new QStandardItemModel { this } }
	{
	}

	QAbstractItemModel* PrivKeyManager::GetModel () const
	{
		return Model_;
	}

	void PrivKeyManager::reloadAll ()
	{
		// clear also removes the header labels, so they are set again each time.
		Model_->clear ();
		Model_->setHorizontalHeaderLabels ({ tr ("Account"), tr ("Private key") });

		// Matched by account name alone: a later key of the name wins.
		QHash<QString, QString> fingerprints;
		for (auto key = UserState_->privkey_root; key; key = key->next)
		{
			// The length includes the terminating NUL. If libotr cannot produce the fingerprint,
			// the key is not recorded.
			char fpr [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
			if (otrl_privkey_fingerprint (UserState_, fpr, key->accountname, key->protocol))
				fingerprints [QString::fromUtf8 (key->accountname)] = QString::fromLatin1 (fpr);
		}

		for (const auto obj : HostProxy_->ListAccounts ())
		{
			const auto account = qobject_cast<IAccount*> (obj);
			if (!account)
			{
				qWarning () << Q_FUNC_INFO << "no account for" << obj;
				continue;
			}
			const auto protocol = qobject_cast<IProtocol*> (account->OwningProtocol ());
			if (!protocol)
			{
				qWarning () << Q_FUNC_INFO << "no protocol for" << account->AccountId ();
				continue;
			}

			// An account without a fingerprint gets an empty second cell. Deletion and generation
			// both read that empty text as "no key", so a placeholder here would break them.
			const QList<QStandardItem*> row
			{
				new QStandardItem { GetAccountIcon (account), account->AccountName () },
				new QStandardItem { fingerprints.value (QString::fromUtf8 (account->AccountId ())) }
			};
			for (const auto item : row)
			{
				item->setEditable (false);
				item->setData (account->AccountId (), AccountIdRole);
				item->setData (protocol->ProtocolId (), ProtocolIdRole);
			}
			row.at (1)->setData (QFont { "Monospace" }, Qt::FontRole);
			Model_->appendRow (row);
		}
	}

	void PrivKeyManager::removeRequested (const QString&, QModelIndexList indexes)
	{
		const auto keyText = [] (const QModelIndex& index)
		{
			return (index.column () == 1 ? index : index.sibling (index.row (), 1)).data ().toString ();
		};
		// Rows without a key are dropped before the question, so its number counts keys: of three
		// selected rows with one lacking a key, it asks about 2.
		indexes.erase (std::remove_if (indexes.begin (), indexes.end (),
				[&keyText] (const QModelIndex& index) { return keyText (index).isEmpty (); }),
				indexes.end ());
		if (indexes.isEmpty ())
			return;

		if (QMessageBox::question (nullptr, tr ("Confirm private keys deletion"),
				tr ("Are you sure you want to delete %n private key(s)?", nullptr, indexes.size ()),
				QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes)
			return;

		for (const auto& index : indexes)
		{
			const auto& account = index.data (AccountIdRole).toString ().toUtf8 ();
			const auto& protocol = index.data (ProtocolIdRole).toString ().toUtf8 ();
			if (const auto key = otrl_privkey_find (UserState_, account.constData (), protocol.constData ()))
				otrl_privkey_forget (key);
			else
				qWarning () << Q_FUNC_INFO << "cannot find private key for" << account << protocol;
		}

		// Reloading has to wait until the loop is done, because clearing the model invalidates the
		// indexes. Until the signal below reaches writeKeys, the keys are gone from memory only.
		reloadAll ();
		emit keysChanged ();
	}

	void PrivKeyManager::customButtonPressed (const QString&, const QByteArray& button, int row)
	{
		if (button == "refresh")
		{
			reloadAll ();
			return;
		}
		if (button != "generate")
			return;

		// A row outside the table, such as -1, gives null items and the click is ignored.
		const auto nameItem = Model_->item (row, 0);
		const auto keyItem = Model_->item (row, 1);
		if (!nameItem || !keyItem)
			return;

		const auto& account = keyItem->data (AccountIdRole).toString ();
		const auto& protocol = keyItem->data (ProtocolIdRole).toString ();
		// Only replacing an existing key needs consent. The name is escaped because it is placed
		// inside markup.
		if (!keyItem->text ().isEmpty () &&
				QMessageBox::question (nullptr, tr ("Private keys generation"),
						tr ("Account %1 already has a private key, do you want to generate a new one?")
							.arg ("<em>" + nameItem->text ().toHtmlEscaped () + "</em>"),
						QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes)
			return;
		emit keysGenerationRequested (account, protocol);
	}
}
