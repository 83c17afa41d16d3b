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

	/** The merge options the user agrees to for the count of tasks read, or none to cancel. */
	using ConfirmImport_f = std::function<std::optional<MergeOptions> (int count)>;

	/** Reads the tasks of the iCalendar data and, once confirmed, merges them into the
	 * storage; new tag names become tags only then, all at once.
	 */
	void ImportICalData (TodoStorage& storage, ITagsManager& tags, const QByteArray& data,
			const ConfirmImport_f& confirm);

	/** Reads the tasks of the file and, once the merge dialog is accepted,
	 * merges them into the storage. A file that gives no task, or a
	 * cancelled dialog, changes nothing.
	 */
	void ImportICalFile (TodoStorage& storage, ITagsManager& tags, const QString& path, QWidget *parent);

	/** Asks for the file to import, then as ImportICalFile.
	 */
	void ImportICal (TodoStorage& storage, ITagsManager& tags, QWidget *parent);
}
