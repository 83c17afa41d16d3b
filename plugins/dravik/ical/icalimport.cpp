/*
 * Imports tasks from an iCalendar file in steps that can each end the import: picking the file,
 * reading it, parsing it and having the user confirm. Storage and tags are changed last, by
 * Resolve () and MergeItems (). Parsing needs tag ids before the user has agreed, so it is given
 * DeferredTags in place of the real tags manager. ImportICalData () shows no dialog itself and
 * gets the question as a callback.
 */
#include "icalimport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QSet>
#include <QtDebug>
#include <interfaces/core/itagsmanager.h>
#include <util/util/signature.h>
#include "icalparser.h"
#include "itemsmergedialog.h"
#include "itemsmerger.h"

namespace Velnor::Dravik
{
	namespace
	{
		// Looks tag names up without making tags: a name no tag has yet gets a stand-in id,
		// turned into a real tag by Resolve once the user agrees to the import.
		class DeferredTags final : public ITagsManager
		{
			ITagsManager& Tags_;
			// The names the dictionary has, taken once: nothing adds tags while the file is read.
			const QSet<QString> Known_;
			QHash<QString, QString> PendingNames_;
		public:
			explicit DeferredTags (ITagsManager& tags)
			: Tags_ { tags }
			, Known_ { ToSet (tags.GetAllTags ()) }
			{
			}

			static QSet<QString> ToSet (const QStringList& names)
			{
				return { names.begin (), names.end () };
			}

			QString GetID (const QString& name) override
			{
				// Asking the real manager for an unknown name would make a tag, so the known names
				// are checked first.
				if (Known_.contains (name))
					return Tags_.GetID (name);
				const auto& standIn = "\x01pending:" + name;
				PendingNames_ [standIn] = name;
				return standIn;
			}

			void Resolve (const QList<TodoItem_ptr>& items)
			{
				for (const auto& item : items)
				{
					auto ids = item->GetTagIDs ();
					// Ids of tags that existed already are not in the table and stay as they are.
					for (auto& id : ids)
						if (PendingNames_.contains (id))
							id = Tags_.GetID (PendingNames_ [id]);
					item->SetTagIDs (ids);
				}
			}

			QString GetTag (const QString& id) const override { return Tags_.GetTag (id); }
			QStringList GetAllTags () const override { return Tags_.GetAllTags (); }
			QStringList Split (const QString& text) const override { return Tags_.Split (text); }
			QString Join (const QStringList& names) const override { return Tags_.Join (names); }
			QString JoinIDs (const QStringList& ids) const override { return Tags_.JoinIDs (ids); }
			QAbstractItemModel* GetModel () override { return Tags_.GetModel (); }
			QObject* GetQObject () override { return Tags_.GetQObject (); }

			// Goes through GetID () above instead of the manager's own SplitToIDs (), which would
			// make tags for new names.
			QStringList SplitToIDs (const QString& text) override
			{
				QStringList result;
				for (const auto& name : Split (text))
					result << GetID (name);
				return result;
			}
		};
	}

	ImportRead ImportICalData (TodoStorage& storage, ITagsManager& tags, const QByteArray& data,
			const ConfirmImport_f& confirm)
	{
		// New tag names become tags only once the import is agreed to.
		DeferredTags deferredTags { tags };
		ImportRead read;
		const auto& items = ICalParser { deferredTags }.Parse (data, &read.Error_);
		read.Count_ = items.size ();
		// An empty list may still come with an error, which the caller gets in the result.
		if (items.isEmpty ())
			return read;

		const auto& options = confirm (items.size (), read.Error_);
		if (!options)
			return read;

		deferredTags.Resolve (items);
		MergeItems (storage, items, *options);
		return read;
	}

	namespace
	{
		QString Tr (const char *text)
		{
			return QCoreApplication::translate ("Velnor::Dravik::TodoTab", text);
		}

		void Tell (QWidget *parent, QMessageBox::Icon icon, const QString& text)
		{
			QMessageBox box { icon, Tr ("Import tasks"), text, QMessageBox::Ok, parent };
			// Names from the file are shown as they are, never as markup.
			box.setTextFormat (Qt::PlainText);
			box.exec ();
		}

		void TellUnreadable (QWidget *parent, const QString& path, const QString& reason)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot import tasks from"
					<< path
					<< ":"
					<< reason;
			Tell (parent, QMessageBox::Warning,
					Tr ("The file %1 could not be read: %2.").arg (path, reason));
		}
	}

	void ImportICalFile (TodoStorage& storage, ITagsManager& tags, const QString& path, QWidget *parent)
	{
		QFile file { path };
		if (!file.open (QIODevice::ReadOnly))
		{
			TellUnreadable (parent, path, file.errorString ());
			return;
		}
		const auto& data = file.readAll ();
		// readAll () returns what it got even when reading fails, so the error has to be checked
		// separately.
		if (file.error () != QFileDevice::NoError)
		{
			TellUnreadable (parent, path, file.errorString ());
			return;
		}

		const auto& read = ImportICalData (storage, tags, data,
				[parent] (int count, const QString& error) -> std::optional<MergeOptions>
				{
					ItemsMergeDialog dialog { count, parent };
					dialog.SetReadError (error);
					if (dialog.exec () != QDialog::Accepted)
						return {};
					return dialog.GetOptions ();
				});
		// Tasks were read, so the dialog has been shown and was given the error; no message
		// follows, whether the user accepted or cancelled.
		if (read.Count_)
		{
			if (!read.Error_.isEmpty ())
				qWarning () << VELNOR_FUNC_INFO
						<< "only the tasks before the fault were read from"
						<< path
						<< ":"
						<< read.Error_;
			return;
		}

		// No error here means the calendar was read to its end but gave no task, for example with
		// VEVENT blocks alone or VTODO blocks without a UID.
		if (!read.Error_.isEmpty ())
			TellUnreadable (parent, path, read.Error_);
		else
			Tell (parent, QMessageBox::Information, Tr ("The file %1 holds no tasks.").arg (path));
	}

	void ImportICal (TodoStorage& storage, ITagsManager& tags, QWidget *parent)
	{
		const auto& path = QFileDialog::getOpenFileName (parent,
				QCoreApplication::translate ("Velnor::Dravik::TodoTab", "Import tasks"),
				QDir::homePath (),
				QCoreApplication::translate ("Velnor::Dravik::TodoTab", "iCalendar files (*.ics)"));
		// Empty when the user cancels the file dialog.
		if (path.isEmpty ())
			return;
		ImportICalFile (storage, tags, path, parent);
	}
}
