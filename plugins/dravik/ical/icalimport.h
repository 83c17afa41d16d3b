#pragma once

#include <QString>

class QWidget;

namespace Velnor
{
	class ITagsManager;
}

namespace Velnor::Dravik
{
	class TodoStorage;

	/** Reads the tasks of the file and, once the merge dialog is accepted,
	 * merges them into the storage. A file that gives no task, or a
	 * cancelled dialog, changes nothing.
	 */
	void ImportICalFile (TodoStorage& storage, ITagsManager& tags, const QString& path, QWidget *parent);

	/** Asks for the file to import, then as ImportICalFile.
	 */
	void ImportICal (TodoStorage& storage, ITagsManager& tags, QWidget *parent);
}
