#pragma once

#include <memory>
#include <QDialog>

namespace Ui
{
	class EditCommentDialog;
}

namespace Velnor::Dravik
{
	/** Edits a task's comment as rich text.
	 */
	class EditCommentDialog : public QDialog
	{
		Q_OBJECT

		const std::unique_ptr<Ui::EditCommentDialog> Ui_;
	public:
		EditCommentDialog (const QString& title, const QString& comment, QWidget *parent = nullptr);
		~EditCommentDialog () override;

		/** The comment as an HTML document, whatever it was given as.
		 */
		QString GetComment () const;
	};
}
