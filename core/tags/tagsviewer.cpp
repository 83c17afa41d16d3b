/*
 * Shows the manager's model in a view and passes renames and removals of the current row to the
 * manager, whose signals then refresh the view.
 */
#include "tags/tagsviewer.h"
#include <QInputDialog>
#include <QMessageBox>
#include "tags/tagsmanager.h"
#include "ui_tagsviewer.h"

namespace Velnor
{
	TagsViewer::TagsViewer (TagsManager& manager, QWidget *parent)
	: QWidget { parent }
	, Manager_ { manager }
	, Ui_ { std::make_unique<Ui::TagsViewer> () }
	{
		Ui_->setupUi (this);
		// The view uses the manager directly, so its indexes need no mapping; a proxy between them
		// would make RowOf () reject them.
		Ui_->TagsView_->setModel (&manager);
	}

	TagsViewer::~TagsViewer () = default;

	void TagsViewer::on_Rename__released ()
	{
		const auto& index = Ui_->TagsView_->currentIndex ();
		if (!index.isValid ())
			return;

		bool ok = false;
		const auto& name = QInputDialog::getText (this,
				tr ("Rename"),
				tr ("Enter new tag name"),
				QLineEdit::Normal,
				index.data ().toString (),
				&ok);
		if (!ok)
			return;

		// The message is rich text, so the name is escaped to appear as typed.
		if (!Manager_.SetTag (index, name))
			QMessageBox::warning (this,
					tr ("Rename"),
					tr ("There is already a tag named %1.").arg ("<em>" + name.toHtmlEscaped () + "</em>"));
	}

	void TagsViewer::on_Remove__released ()
	{
		const auto& index = Ui_->TagsView_->currentIndex ();
		if (index.isValid ())
			Manager_.RemoveTag (index);
	}
}
