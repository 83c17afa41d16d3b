#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include "xpcconfig.h"

class QStandardItem;

namespace Velnor::Util
{
	/** Prepares a job row of at least three items: not editable, marked as
	 * ProcessProgressRow, with an empty progress record on the third item.
	 */
	UTIL_XPC_API void InitJobHolderRow (const QList<QStandardItem*>& row);

	/** Sets done and total of the item's progress record.
	 */
	UTIL_XPC_API void SetJobHolderProgress (QStandardItem *item, qint64 done, qint64 total);

	/** Shows the text on the row's third item ("%1" and "%2" replaced by
	 * done and total when both are present) and updates its progress record.
	 */
	UTIL_XPC_API void SetJobHolderProgress (const QList<QStandardItem*>& row,
			qint64 done,
			qint64 total,
			const QString& text);
}
