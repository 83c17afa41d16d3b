#pragma once

#include <functional>
#include <QString>
#include <interfaces/structures.h>

class QWidget;

namespace Velnor
{
	class ITagsManager;
}

namespace Velnor::Dravik
{
	class TodoStorage;

	using EntityEmitter_f = std::function<void (const Entity&)>;

	/** Writes every task of the storage to the file, atomically, and gives the
	 * notification that tells how it went: the critical one when the file
	 * cannot be opened, written or committed (an existing file then stays as
	 * it was), else the one naming the file.
	 */
	Entity WriteICalFile (const TodoStorage& storage, const ITagsManager& tags, const QString& path);

	/** The file an export goes to: a new name typed without a suffix gets ".ics"
	 * (the import shows only those); an existing file is kept as named.
	 */
	QString WithICalSuffix (const QString& path);

	/** Asks for the file to export to, writes it and emits the notification.
	 */
	void ExportICal (const TodoStorage& storage, const ITagsManager& tags,
			QWidget *parent, const EntityEmitter_f& emitEntity);
}
