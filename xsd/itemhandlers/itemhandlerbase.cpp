/*
 * Records edits by the editor's object name and passes them on to the settings manager at once.
 */
#include "itemhandlerbase.h"
#include <QWidget>
#include <xsd/basesettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	QMap<QString, QVariant> ItemHandlerBase::GetPendingChanges () const
	{
		return PendingChanges_;
	}

	void ItemHandlerBase::ClearPendingChanges ()
	{
		PendingChanges_.clear ();
	}

	void ItemHandlerBase::SetDialog (Util::XmlSettingsDialog *dialog)
	{
		Dialog_ = dialog;
	}

	void ItemHandlerBase::MarkEditor (QWidget *editor, const QVariant& searchTerms)
	{
		editor->setProperty ("ItemHandler", QVariant::fromValue<QObject*> (this));
		editor->setProperty ("SearchTerms", searchTerms);
	}

	void ItemHandlerBase::updatePreferences ()
	{
		const auto editor = sender ();
		// sender () is null when the slot is called directly instead of through a signal.
		if (!editor)
			return;

		const auto& name = editor->objectName ();
		const auto& value = GetObjectValue (editor);
		// A later edit of the same property replaces the earlier one, so one entry per property
		// remains.
		PendingChanges_ [name] = value;

		if (Dialog_)
			if (const auto manager = Dialog_->GetManagerObject ())
				manager->OptionSelected (name.toLatin1 (), value);
	}
}
