/*
 * Stores the progress of a job in the item data of its row. InitJobHolderRow tags the items and
 * puts a fresh ProcessStateInfo on the third one; the SetJobHolderProgress overloads later read
 * that record, change it and write it back. The row overload sets the visible text, then leaves
 * the record to the item overload.
 */
#include "jobholderrow.h"
#include <QStandardItem>
#include <QtDebug>
#include <interfaces/ijobholder.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		void RegisterTypes ()
		{
			// The initializer of the static runs on the first call only.
			static const bool registered = []
			{
				qRegisterMetaType<JobHolderRow> ("Velnor::JobHolderRow");
				qRegisterMetaType<ProcessStateInfo> ("Velnor::ProcessStateInfo");
				return true;
			} ();
			Q_UNUSED (registered)
		}

		bool IsValidRow (const QList<QStandardItem*>& row)
		{
			return row.size () >= 3 && !row.contains (nullptr);
		}
	}

	void InitJobHolderRow (const QList<QStandardItem*>& row)
	{
		if (!IsValidRow (row))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "ignoring an incomplete row"
					<< row.size ();
			return;
		}

		RegisterTypes ();

		for (const auto item : row)
		{
			item->setEditable (false);
			item->setData (QVariant::fromValue<JobHolderRow> (ProcessProgressRow), JobHolderRowRole);
		}

		ProcessStateInfo info;
		info.State_ = 1;
		row.at (2)->setData (QVariant::fromValue (info), ProcessStateRole);
	}

	void SetJobHolderProgress (QStandardItem *item, qint64 done, qint64 total)
	{
		if (!item)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "null item";
			return;
		}

		RegisterTypes ();

		const auto& value = item->data (ProcessStateRole);
		// Starting from the stored record keeps its other fields, such as State_.
		auto info = value.value<ProcessStateInfo> ();
		info.Done_ = done;
		info.Total_ = total;
		item->setData (QVariant::fromValue (info), ProcessStateRole);
	}

	void SetJobHolderProgress (const QList<QStandardItem*>& row, qint64 done, qint64 total, const QString& text)
	{
		if (!IsValidRow (row))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "ignoring an incomplete row"
					<< row.size ();
			return;
		}

		const auto item = row.at (2);
		// With done 3 and total 10, "%1 of %2" shows "3 of 10"; a text with just one of the
		// markers is shown unchanged.
		const auto& display = text.contains (QLatin1String ("%1")) && text.contains (QLatin1String ("%2")) ?
				text.arg (done).arg (total) :
				text;
		item->setData (display, Qt::DisplayRole);

		SetJobHolderProgress (item, done, total);
	}
}
