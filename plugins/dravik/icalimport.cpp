/*
 * Brings the tasks of an iCalendar file into the storage in three steps: parse the file, ask how
 * to merge, merge. ImportICal only chooses the path; ImportICalFile does the work for a path
 * already known.
 */
#include "icalimport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include "icalparser.h"
#include "itemsmergedialog.h"
#include "itemsmerger.h"

namespace Velnor::Dravik
{
	void ImportICalFile (TodoStorage& storage, ITagsManager& tags, const QString& path, QWidget *parent)
	{
		QFile file { path };
		const auto& data = file.open (QIODevice::ReadOnly) ? file.readAll () : QByteArray {};

		const auto& items = ICalParser { tags }.Parse (data);
		if (items.isEmpty ())
			return;

		ItemsMergeDialog dialog { items.size (), parent };
		if (dialog.exec () != QDialog::Accepted)
			return;

		// The storage is first changed here, so a dialog that is not accepted leaves the stored
		// tasks as they were.
		MergeItems (storage, items, dialog.GetOptions ());
	}

	void ImportICal (TodoStorage& storage, ITagsManager& tags, QWidget *parent)
	{
		const auto& path = QFileDialog::getOpenFileName (parent,
				QCoreApplication::translate ("Velnor::Dravik::TodoTab", "Import tasks"),
				QDir::homePath (),
				QCoreApplication::translate ("Velnor::Dravik::TodoTab", "iCalendar files (*.ics)"));
		if (path.isEmpty ())
			return;
		ImportICalFile (storage, tags, path, parent);
	}
}
