/*
 * Writes the storage's tasks to an iCalendar file and reports the outcome as a notification
 * entity. ExportICal asks for the path and passes the entity that WriteICalFile returns to the
 * caller's emitter, so success and failure take the same way out.
 */
#include "icalexport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>
#include <util/util/signature.h>
#include <util/xpc/util.h>
#include "icalgenerator.h"
#include "todostorage.h"

namespace Velnor::Dravik
{
	namespace
	{
		QString Tr (const char *text)
		{
			return QCoreApplication::translate ("Velnor::Dravik::TodoTab", text);
		}

		Entity MakeFailure (const QString& path, const QString& error)
		{
			return Util::MakeNotification ("Dravik",
					Tr ("Unable to export to %1: %2.").arg (path, error),
					PriorityCritical);
		}
	}

	Entity WriteICalFile (const TodoStorage& storage, const ITagsManager& tags, const QString& path)
	{
		QSaveFile file { path };
		if (!file.open (QIODevice::WriteOnly))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unable to open file"
					<< path
					<< file.errorString ();
			return MakeFailure (path, file.errorString ());
		}

		const auto& data = GenerateICal (storage.GetAllItems (), tags);
		// QSaveFile writes to a temporary file and commit () puts it in place of the target. A
		// short write skips the commit, so a file already at the path keeps its old content.
		if (file.write (data) != data.size () || !file.commit ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unable to write file"
					<< path
					<< file.errorString ();
			return MakeFailure (path, file.errorString ());
		}

		return Util::MakeNotification ("Dravik",
				Tr ("Todo items were successfully exported to %1.").arg (QFileInfo { path }.fileName ()),
				PriorityInfo);
	}

	void ExportICal (const TodoStorage& storage, const ITagsManager& tags,
			QWidget *parent, const EntityEmitter_f& emitEntity)
	{
		const auto& path = QFileDialog::getSaveFileName (parent,
				Tr ("Todos export"),
				QDir::homePath (),
				Tr ("iCalendar files (*.ics)"));
		emitEntity (WriteICalFile (storage, tags, path));
	}
}
