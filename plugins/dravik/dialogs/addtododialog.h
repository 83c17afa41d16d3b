#pragma once

#include <memory>
#include <QDialog>
#include "storage/todoitem.h"

namespace Ui
{
	class AddTodoDialog;
}

namespace Velnor::Dravik
{
	/** Asks for the title and tags of a new task.
	 */
	class AddTodoDialog : public QDialog
	{
		Q_OBJECT

		const std::unique_ptr<Ui::AddTodoDialog> Ui_;
	public:
		explicit AddTodoDialog (QWidget *parent = nullptr);
		~AddTodoDialog () override;

		QString GetTitle () const;

		/** The ids of the typed tag names; names no tag has yet become tags.
		 *
		 * The tags manager's std::runtime_error (a name held by two tags)
		 * goes to the caller.
		 */
		QStringList GetTags () const;

		/** A new task with the title as typed and the tags of GetTags ().
		 *
		 * Throws as GetTags () does.
		 */
		TodoItem_ptr GetItem () const;
	};
}
