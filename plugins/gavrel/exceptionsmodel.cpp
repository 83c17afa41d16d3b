/*
 * Keeps the rows of the exceptions list and the settings in step. Populate () reads the keys of
 * the group the caller has opened and stores each raw key in its row; ToggleState () and
 * RemoveRows () use that key to write back. The same group must therefore be open during these
 * calls.
 */
#include "exceptionsmodel.h"
#include <algorithm>
#include <QSettings>
#include <util/network/sslexceptionkeys.h>

namespace Velnor::Gavrel
{
	ExceptionsModel::ExceptionsModel (QSettings& settings, QObject *parent)
	: QStandardItemModel { parent }
	, Settings_ { settings }
	{
	}

	QString ExceptionsModel::StateText (bool allowed)
	{
		return allowed ? tr ("allow") : tr ("deny");
	}

	void ExceptionsModel::Populate ()
	{
		// Shown and ordered by the address, written by the key it is stored under.
		QList<QPair<QString, QString>> addresses;
		for (const auto& key : Settings_.childKeys ())
			addresses.append ({ Util::DecodeSslExceptionKey (key), key });
		// Pairs compare by address first, then by key.
		std::sort (addresses.begin (), addresses.end ());

		for (const auto& [address, key] : addresses)
		{
			const auto allowed = Settings_.value (key).toBool ();

			const auto addressItem = new QStandardItem { address };
			// Keeps a double click from opening an editor, as the dialog uses it to flip the
			// state.
			addressItem->setEditable (false);
			addressItem->setData (key, KeyRole);

			const auto stateItem = new QStandardItem { StateText (allowed) };
			stateItem->setEditable (false);
			stateItem->setData (allowed, StateRole);

			appendRow ({ addressItem, stateItem });
		}
	}

	void ExceptionsModel::ToggleState (const QModelIndex& index)
	{
		if (!index.isValid ())
			return;

		// The click may land in either column, while the decision is held in column 1.
		const auto& stateIndex = index.sibling (index.row (), 1);
		const auto allowed = !stateIndex.data (StateRole).toBool ();

		const auto item = itemFromIndex (stateIndex);
		item->setText (StateText (allowed));
		item->setData (allowed, StateRole);

		const auto& key = index.sibling (index.row (), 0).data (KeyRole).toString ();
		Settings_.setValue (key, allowed);
	}

	void ExceptionsModel::RemoveRows (QList<QModelIndex> indexes)
	{
		// Goes from the bottom up, since removing a row shifts those below it: for rows 1 and 3,
		// removing 3 first leaves 1 in place.
		std::sort (indexes.begin (), indexes.end (),
				[] (const QModelIndex& left, const QModelIndex& right) { return left.row () > right.row (); });
		for (const auto& index : indexes)
		{
			// The key has to be read before the row that holds it goes.
			Settings_.remove (index.sibling (index.row (), 0).data (KeyRole).toString ());
			removeRow (index.row ());
		}
	}
}
