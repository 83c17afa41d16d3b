/*
 * Builds the settings row of a "path" item, a label and a FilePicker, and passes the path on as
 * text. Handle() creates and fills the row, Show() and Read() later set and read the picker, and
 * ResolveValue() supplies a path from the item's attributes when there is no usable value.
 */
#include "itemhandlerpath.h"
#include <util/util/signature.h>
#include <stdexcept>
#include <functional>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QtDebug>
#include <util/sys/paths.h>
#include <xsd/filepicker.h>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	namespace
	{
		// An absent or unknown "pickerType" falls back to choosing an existing directory.
		FilePicker::Type GetPickerType (const QDomElement& item)
		{
			const auto& type = item.attribute ("pickerType");
			if (type == "openFileName")
				return FilePicker::Type::OpenFileName;
			if (type == "saveFileName")
				return FilePicker::Type::SaveFileName;
			return FilePicker::Type::ExistingDirectory;
		}

		QString GetUserDirPath (Util::UserDir dir)
		{
			return Util::GetUserDir (dir, {}).absolutePath ();
		}
	}

	bool ItemHandlerPath::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "path";
	}

	void ItemHandlerPath::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		const auto picker = new FilePicker { GetPickerType (item) };
		if (item.attribute ("onCancel") == "clear")
			picker->SetClearOnCancel (true);
		if (item.hasAttribute ("filter"))
			picker->SetFilter (item.attribute ("filter"));
		picker->setObjectName (item.attribute ("property"));

		// Filled before the connection below, so that the initial text does not reach
		// updatePreferences().
		picker->SetText (value.toString ());

		connect (picker,
				SIGNAL (textChanged (QString)),
				this,
				SLOT (updatePreferences ()));

		MarkEditor (picker, label->text ());

		// Read once: rowCount() grows with the first addWidget(), and a second call would put the
		// picker a row below its label.
		const auto row = layout->rowCount ();
		layout->addWidget (label, row, 0);
		layout->addWidget (picker, row, 1);
	}

	// A non-empty value wins, then the home directory if "defaultHomePath" is "true", then
	// "default"; with none of them the empty value goes back as it came.
	QVariant ItemHandlerPath::ResolveValue (const QDomElement& item, QVariant value) const
	{
		if (!value.isNull () && !value.toString ().isEmpty ())
			return value;

		if (item.attribute ("defaultHomePath") == "true")
			return QDir::homePath ();

		if (!item.hasAttribute ("default"))
			return value;

		auto text = item.attribute ("default");

		// Held as functions so that each lookup runs inside the try below and one failure does not
		// stop the others.
		const QList<QPair<QString, std::function<QString ()>>> keywords
		{
			{ "DOCUMENTS", [] { return QStandardPaths::writableLocation (QStandardPaths::DocumentsLocation); } },
			{ "DESKTOP", [] { return QStandardPaths::writableLocation (QStandardPaths::DesktopLocation); } },
			{ "MUSIC", [] { return QStandardPaths::writableLocation (QStandardPaths::MusicLocation); } },
			{ "MOVIES", [] { return QStandardPaths::writableLocation (QStandardPaths::MoviesLocation); } },
			{ "VNDIR", [] { return GetUserDirPath (Util::UserDir::VN); } },
			{ "CACHEDIR", [] { return GetUserDirPath (Util::UserDir::Cache); } },
		};

		// Every directory is looked up (and the per-user ones created); a directory that
		// cannot be had leaves its keyword unexpanded.
		QList<QPair<QString, QString>> replacements;
		for (const auto& [keyword, getter] : keywords)
		{
			try
			{
				replacements.append ({ keyword, getter () });
			}
			catch (const std::runtime_error& e)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "cannot get the directory for keyword"
						<< keyword
						<< e.what ();
			}
		}

		for (const auto& [keyword, dir] : replacements)
		{
			// Only a leading placeholder counts, and only one is expanded: with a documents
			// directory of /home/u/Documents, "{DOCUMENTS}/books" becomes
			// "/home/u/Documents/books", while "books/{DOCUMENTS}" stays as it is.
			const auto& placeholder = '{' + keyword + '}';
			if (text.startsWith (placeholder))
			{
				text.replace (0, placeholder.size (), dir);
				break;
			}
		}

		return text;
	}

	void ItemHandlerPath::Show (FilePicker *picker, const QVariant& value) const
	{
		picker->SetText (value.toString ());
	}

	QVariant ItemHandlerPath::Read (FilePicker *picker) const
	{
		return picker->GetText ();
	}
}
