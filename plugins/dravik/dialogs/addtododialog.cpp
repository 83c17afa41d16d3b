/*
 * Turns the typed title and tags into a new task. Tag names are looked up through the proxy held
 * by Core, so Core::SetProxy () must have been called before GetTags () or GetItem ().
 */
#include "addtododialog.h"
#include "ui_addtododialog.h"
#include <interfaces/core/itagsmanager.h>
#include <util/tags/tagscompleter.h>
#include "core.h"

namespace Velnor::Dravik
{
	AddTodoDialog::AddTodoDialog (QWidget *parent)
	: QDialog { parent }
	, Ui_ { std::make_unique<Ui::AddTodoDialog> () }
	{
		Ui_->setupUi (this);
		new Util::TagsCompleter { Ui_->Tags_ };
		Ui_->Tags_->AddSelector ();
	}

	AddTodoDialog::~AddTodoDialog () = default;

	QString AddTodoDialog::GetTitle () const
	{
		return Ui_->Title_->text ();
	}

	QStringList AddTodoDialog::GetTags () const
	{
		return Core::Instance ().GetProxy ()->GetTagsManager ()->SplitToIDs (Ui_->Tags_->text ());
	}

	TodoItem_ptr AddTodoDialog::GetItem () const
	{
		// Read first, so a failed tag lookup throws before a task is made.
		const auto& tags = GetTags ();

		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (GetTitle ());
		item->SetTagIDs (tags);
		return item;
	}
}
