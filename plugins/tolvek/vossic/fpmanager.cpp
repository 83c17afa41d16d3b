/*
 * Shows the fingerprints known to libotr as a tree of accounts, entries and keys, and deletes the
 * ones the user picks. reloadAll rebuilds the tree from libotr's context list, at once on the
 * refresh button or delayed through scheduleReload. Items carry the ids that removeRequested needs
 * to find the same fingerprint in libotr again, so the roles set while building and those read
 * while removing must agree.
 */
#include "fpmanager.h"
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QtDebug>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/iproxyobject.h>
// The libotr functions are C, so their declarations need C linkage to be found by the linker.
extern "C"
{
#include <libotr/context.h>
#include <libotr/privkey.h>
}
#include "otrhandler.h"

namespace Velnor::Tolvek::Vossic
{
	namespace
	{
		// Returns null when the host does not know the account, and the caller then skips the
		// context. A returned item belongs to the caller until it is put into the model.
		QStandardItem* MakeAccountItem (IProxyObject *proxy, const QString& account)
		{
			const auto acc = qobject_cast<IAccount*> (proxy->FindAccount (account.toUtf8 ()));
			if (!acc)
			{
				qWarning () << Q_FUNC_INFO << "no account for" << account;
				return nullptr;
			}

			const auto item = new QStandardItem { GetAccountIcon (acc), acc->AccountName () };
			item->setEditable (false);
			item->setData (FPManager::AccountKind, FPManager::KindRole);
			return item;
		}

		// Builds one row of name, id and key count, or an empty list when the entry is unknown.
		// The ids are stored on each of the three items, but fingerprints are later hung under the
		// first.
		QList<QStandardItem*> MakeEntryItems (IProxyObject *proxy,
				const QString& account, const QString& entry, const QString& protocol)
		{
			const auto cl = qobject_cast<ICLEntry*> (proxy->FindEntry (entry, account.toUtf8 ()));
			if (!cl)
			{
				qWarning () << Q_FUNC_INFO << "no entry for" << account << entry;
				return {};
			}

			const QList<QStandardItem*> items
			{
				new QStandardItem { cl->DisplayName () },
				new QStandardItem { cl->VisibleId () },
				new QStandardItem { "0" }
			};
			for (const auto item : items)
			{
				item->setEditable (false);
				item->setData (FPManager::EntryKind, FPManager::KindRole);
				item->setData (entry, FPManager::EntryIdRole);
				item->setData (account, FPManager::AccountIdRole);
				item->setData (protocol, FPManager::ProtocolIdRole);
			}
			return items;
		}

		// Walks down from an account or entry to its fingerprints. The id and count columns of an
		// entry have no children and add nothing, so selecting a whole entry row yields each of
		// its fingerprints once.
		QModelIndexList CollectLeafs (const QModelIndex& index)
		{
			const auto kind = index.data (FPManager::KindRole).toInt ();
			switch (kind)
			{
			case FPManager::AccountKind:
			case FPManager::EntryKind:
			{
				QModelIndexList result;
				for (int i = 0; i < index.model ()->rowCount (index); ++i)
					result += CollectLeafs (index.model ()->index (i, 0, index));
				return result;
			}
			case FPManager::FingerprintKind:
				return { index };
			}

			qWarning () << Q_FUNC_INFO << "unknown item type" << kind;
			return {};
		}

		QString HumanFingerprint (const unsigned char *fp)
		{
			char human [OTRL_PRIVKEY_FPRINT_HUMAN_LEN];
			otrl_privkey_hash_to_human (human, const_cast<unsigned char*> (fp));
			return QString::fromLatin1 (human);
		}
	}

	FPManager::FPManager (OtrlUserState state, IProxyObject *proxy, QObject *parent)
	: QObject { parent }
	, UserState_ { state }
	, HostProxy_ { proxy }
	, Model_ { new QStandardItemModel { this } }
	{
	}

	QAbstractItemModel* FPManager::GetModel () const
	{
		return Model_;
	}

	bool FPManager::IsReloadScheduled () const
	{
		return ReloadScheduled_;
	}

	void FPManager::reloadAll ()
	{
		// Accounts_ holds plain pointers to items that the model deletes in clear (), so the two
		// are emptied together. Clearing also drops the header labels, hence they are set again.
		Accounts_.clear ();
		Model_->clear ();
		Model_->setHorizontalHeaderLabels ({ tr ("Name"), tr ("Entry ID"), tr ("Keys count") });

		int total = 0;
		for (auto context = UserState_->context_root; context; context = context->next)
		{
			// libotr keeps a contact's fingerprints in its master context; the
			// contexts of the contact's instances have none of their own.
			if (context->m_context != context)
				continue;

			const auto& account = QString::fromUtf8 (context->accountname);
			const auto& entry = QString::fromUtf8 (context->username);
			const auto& protocol = QString::fromUtf8 (context->protocol);

			// Creates an empty record on first sight. If the account lookup fails, Item_ stays
			// null, so the next context of that account tries again.
			auto& accInfo = Accounts_ [account];
			if (!accInfo.Item_)
			{
				accInfo.Item_ = MakeAccountItem (HostProxy_, account);
				if (!accInfo.Item_)
					continue;
				Model_->appendRow (accInfo.Item_);
			}

			auto& entryInfo = accInfo.Entries_ [entry];
			if (entryInfo.Items_.isEmpty ())
			{
				entryInfo.Items_ = MakeEntryItems (HostProxy_, account, entry, protocol);
				if (entryInfo.Items_.isEmpty ())
					continue;
				accInfo.Item_->appendRow (entryInfo.Items_);
			}

			// Records are keyed by account and entry but not by protocol, so a second context can
			// add to an existing row. With 2 keys there and 1 more here, the column shows 3.
			int count = entryInfo.Items_.first ()->rowCount ();
			// The root is a list head without a fingerprint of its own, so the real ones start at
			// next.
			for (auto fp = context->fingerprint_root.next; fp; fp = fp->next)
			{
				const auto item = new QStandardItem { HumanFingerprint (fp->fingerprint) };
				item->setEditable (false);
				item->setData (QFont { "Monospace" }, Qt::FontRole);
				item->setData (FingerprintKind, KindRole);
				// The raw 20 bytes are kept beside the readable text, because removal looks the
				// fingerprint up in this binary form.
				item->setData (QByteArray { reinterpret_cast<const char*> (fp->fingerprint), 20 }, FingerprintRole);
				entryInfo.Items_.first ()->appendRow (item);
				++count;
				++total;
			}
			entryInfo.Items_.at (2)->setText (QString::number (count));
		}

		qDebug () << Q_FUNC_INFO << "reloaded" << total << "fps";
		ReloadScheduled_ = false;
	}

	void FPManager::scheduleReload ()
	{
		// Requests made while one is pending are merged: calls at 0, 0.5 and 1.9 seconds give a
		// single reload at about 2 seconds.
		if (ReloadScheduled_)
			return;
		ReloadScheduled_ = true;
		QTimer::singleShot (2000, this, &FPManager::reloadAll);
	}

	void FPManager::removeRequested (const QString&, const QModelIndexList& indexes)
	{
		QModelIndexList leafs;
		for (const auto& index : indexes)
			leafs += CollectLeafs (index);

		if (QMessageBox::question (nullptr, tr ("Confirm fingerprints deletion"),
				tr ("Are you sure you want to delete %n fingerprint(s)?", nullptr, leafs.size ()),
				QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton) != QMessageBox::Yes)
			return;

		// Resolved before the first row goes, so that a removal moves no later leaf.
		QList<QPersistentModelIndex> persistent;
		for (const auto& leaf : leafs)
			persistent << QPersistentModelIndex { leaf };

		for (const auto& index : persistent)
		{
			// A fingerprint picked both by itself and through its parent is listed twice. Its
			// index is invalid by the second visit, which is then skipped.
			const auto item = index.isValid () ? Model_->itemFromIndex (index) : nullptr;
			if (!item)
			{
				qWarning () << Q_FUNC_INFO << "no item for index" << index;
				continue;
			}

			// The ids are read from the parent, the first item of the entry's row, as the
			// fingerprint item does not carry them.
			const auto entryItem = item->parent ();
			const auto& user = entryItem->data (EntryIdRole).toString ().toUtf8 ();
			const auto& account = entryItem->data (AccountIdRole).toString ().toUtf8 ();
			const auto& protocol = entryItem->data (ProtocolIdRole).toString ().toUtf8 ();
			auto fpBytes = item->data (FingerprintRole).toByteArray ();

			// The 0 after the instance tag means find only, so no context is created. The result
			// may be one of the contact's instances instead of the master, which is why the loop
			// below starts from m_context.
			const auto context = otrl_context_find (UserState_, user.constData (), account.constData (),
					protocol.constData (), OTRL_INSTAG_BEST, 0, nullptr, nullptr, nullptr);
			const auto fp = context && fpBytes.size () == 20 ?
					otrl_context_find_fingerprint (context,
							reinterpret_cast<unsigned char*> (fpBytes.data ()), 0, nullptr) :
					nullptr;
			if (fp)
			{
				// A conversation that uses the fingerprint ends before it goes.
				for (auto c = context->m_context; c && c->m_context == context->m_context; c = c->next)
					if (c->active_fingerprint == fp)
						otrl_context_force_finished (c);
				// The 1 lets libotr drop the context as well if nothing else needs it, so the
				// pointer is not kept and the next leaf looks its context up anew.
				otrl_context_forget_fingerprint (fp, 1);
			}
			else
				qWarning () << Q_FUNC_INFO << "fingerprint for" << user << account << protocol
						<< context << fpBytes.toHex () << "not found";

			// The row goes even if libotr did not have the fingerprint. An entry left without keys
			// goes too, while its account row stays.
			entryItem->removeRow (item->row ());
			if (!entryItem->rowCount ())
				entryItem->parent ()->removeRow (entryItem->row ());
		}

		// Sent once after the whole batch, so a listener that saves the keys does so a single
		// time.
		emit fingerprintsChanged ();
	}

	void FPManager::customButtonPressed (const QString&, const QByteArray& button, int)
	{
		if (button == "refresh")
			reloadAll ();
	}
}
