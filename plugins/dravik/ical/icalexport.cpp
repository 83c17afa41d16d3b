/*
 * Exports the stored tasks to an iCalendar file. ExportICal () asks for a path, completes it with
 * WithICalSuffix (), lets WriteICalFile () do the writing and hands the resulting notification to
 * the emitter. File errors come back as notifications too. The data goes through QSaveFile, so the
 * target is replaced only by a successful commit ().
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
#include "storage/todostorage.h"

namespace Velnor::Dravik
{
	namespace
	{
		QString Tr (const char *text)
		{
			return QCoreApplication::translate ("Velnor::Dravik::TodoTab", text);
		}

		// A short write says nothing: the next one gives the reason.
		bool WriteAll (QSaveFile& file, const QByteArray& data)
		{
			qint64 written = 0;
			while (written < data.size ())
			{
				const auto chunk = file.write (data.constData () + written, data.size () - written);
				// Zero counts as a failure too: repeating a write that takes nothing would loop
				// for ever.
				if (chunk <= 0)
					return false;
				written += chunk;
			}
			return true;
		}

		Entity MakeFailure (const QString& path, const QString& error)
		{
			// Both texts go in with one arg () call, so a "%2" in the path is not replaced by the
			// error.
			return Util::MakeNotification ("Dravik",
					Tr ("Unable to export to %1: %2.").arg (path, error),
					PriorityCritical);
		}
	}

	Entity WriteICalFile (const TodoStorage& storage, const ITagsManager& tags, const QString& path)
	{
		// An empty name would open a temporary file in the working directory.
		QSaveFile file { path };
		if (path.isEmpty () || !file.open (QIODevice::WriteOnly))
		{
			const auto& error = path.isEmpty () ?
					QCoreApplication::translate ("QFile", "No file name specified") :
					file.errorString ();
			qWarning () << VELNOR_FUNC_INFO
					<< "unable to open file"
					<< path
					<< error;
			return MakeFailure (path, error);
		}

		// Closing clears the error text: take it from the step that failed.
		const auto& data = GenerateICal (storage.GetAllItems (), tags);
		// flush () hands buffered bytes to the system before the commit, so a late write error is
		// still caught here.
		if (!WriteAll (file, data) || !file.flush () || !file.commit ())
		{
			const auto& error = file.errorString ();
			file.cancelWriting ();
			qWarning () << VELNOR_FUNC_INFO
					<< "unable to write file"
					<< path
					<< error;
			return MakeFailure (path, error);
		}

		return Util::MakeNotification ("Dravik",
				Tr ("Todo items were successfully exported to %1.").arg (QFileInfo { path }.fileName ()),
				PriorityInfo);
	}

	QString WithICalSuffix (const QString& path)
	{
		// An empty path stays empty, for WriteICalFile () to report. "tasks" becomes "tasks.ics",
		// while "tasks.v2" already has the suffix "v2" and stays.
		if (path.isEmpty () || QFileInfo::exists (path) || !QFileInfo { path }.suffix ().isEmpty ())
			return path;
		return path + ".ics";
	}

	void ExportICal (const TodoStorage& storage, const ITagsManager& tags,
			QWidget *parent, const EntityEmitter_f& emitEntity)
	{
		const auto& path = QFileDialog::getSaveFileName (parent,
				Tr ("Todos export"),
				QDir::homePath (),
				Tr ("iCalendar files (*.ics)"));
		emitEntity (WriteICalFile (storage, tags, WithICalSuffix (path)));
	}
}
