#pragma once

#include <QLineEdit>
#include <QPointer>
#include "tagsconfig.h"

namespace Velnor::Util
{
	class CategorySelector;
	class LineEditButtonManager;
	class TagsCompleter;

	/** A line edit holding tags joined with a separator ("; " at first), which
	 * completes the tag under the cursor and can offer a check-list of all tags.
	 *
	 * Set-up: make the edit, make a TagsCompleter for it, then call AddSelector ()
	 * once. From then on the selector follows the text and the text the selector.
	 */
	class UTIL_TAGS_API TagsLineEdit : public QLineEdit
	{
		Q_OBJECT

		QPointer<TagsCompleter> Completer_;
		// Owned, although its Qt parent is the edit's parent widget.
		QPointer<CategorySelector> CategorySelector_;
		QString Separator_ = "; ";
	public:
		explicit TagsLineEdit (QWidget *parent = nullptr);
		~TagsLineEdit () override;

		/** Adds the check-list selector and its button inside the edit.
		 *
		 * @param manager the edit's button manager, if it has one already; otherwise
		 * the edit gets one.
		 */
		void AddSelector (LineEditButtonManager *manager = nullptr);

		QString GetSeparator () const;
		void SetSeparator (const QString& separator);

		void SetCompleter (TagsCompleter *completer);

		/** The tag fragment around the cursor, with the separator before it if any.
		 */
		QString textUnderCursor () const;
	public slots:
		void insertTag (const QString& tag);
		void handleTagsUpdated (const QStringList& allTags);
		void setTags (const QStringList& tags);
	private slots:
		void handleSelectionChanged (const QStringList& tags);
		void showSelector ();
	protected:
		void keyPressEvent (QKeyEvent *event) override;
		void focusInEvent (QFocusEvent *event) override;
		void contextMenuEvent (QContextMenuEvent *event) override;
	signals:
		void tagsChosen ();
	};
}
