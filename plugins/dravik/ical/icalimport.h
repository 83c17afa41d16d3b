#pragma once

#include <functional>
#include <optional>
#include <QString>
#include "itemsmerger.h"

class QWidget;

namespace Velnor
{
	class ITagsManager;
}

namespace Velnor::Dravik
{
	class TodoStorage;

	/** The merge options the user agrees to for the count of tasks read, or none to
	 * cancel; error tells why reading stopped before the end of the data, if it did.
	 */
	using ConfirmImport_f = std::function<std::optional<MergeOptions> (int count, const QString& error)>;

	/** What an import read: the count of tasks, and why reading stopped before the end
	 * of the data (the reader's error), if it did.
	 */
	struct ImportRead
	{
		int Count_ = 0;
		QString Error_;
	};

	/** Reads the tasks of the iCalendar data and, once confirmed, merges them into the
	 * storage; new tag names become tags only then, all at once. Without a task read
	 * nothing is asked and nothing changes.
	 */
	ImportRead ImportICalData (TodoStorage& storage, ITagsManager& tags, const QByteArray& data,
			const ConfirmImport_f& confirm);

	/** Reads the tasks of the file and, once the merge dialog is accepted,
	 * merges them into the storage. A file that cannot be read or gives no
	 * task changes nothing, and a message tells the user why; a cancelled
	 * dialog changes nothing.
	 */
	void ImportICalFile (TodoStorage& storage, ITagsManager& tags, const QString& path, QWidget *parent);

	/** Asks for the file to import, then as ImportICalFile.
	 */
	void ImportICal (TodoStorage& storage, ITagsManager& tags, QWidget *parent);
}
