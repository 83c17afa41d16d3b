#pragma once

#include <memory>
#include <QDialog>
#include <QStringList>
#include "tagsconfig.h"

namespace Ui
{
	class CategorySelector;
}

namespace Velnor::Util
{
	/** A check-list of possible categories (tags) that reports the ticked ones
	 * at once, as tagsSelectionChanged ().
	 *
	 * With a parent it shows no buttons, without one a Close button. It keeps itself
	 * on the screen when moved.
	 */
	class UTIL_TAGS_API CategorySelector : public QDialog
	{
		Q_OBJECT

		std::shared_ptr<Ui::CategorySelector> Ui_;
		QString Caption_;
		QString Separator_ = "; ";
	public:
		enum ButtonsMode
		{
			ButtonsHidden,
			ButtonsClose,
			ButtonsOkCancel
		};

		/** The item data role under which each item keeps its category. */
		static constexpr int CategoryRole = 52;

		explicit CategorySelector (QWidget *parent = nullptr);

		void SetCaption (const QString& caption);

		QString GetSeparator () const;
		void SetSeparator (const QString& separator);

		void SetButtonsMode (ButtonsMode mode);

		QStringList GetSelections () const;
		QList<int> GetSelectedIndexes () const;

		/** Ticks exactly the given categories, without tagsSelectionChanged ().
		 */
		void SetSelections (const QStringList& categories);
	protected:
		void moveEvent (QMoveEvent *event) override;
	public slots:
		void selectAll ();
		void selectNone ();
		/** Replaces the categories; the ticked ones that remain stay ticked, and
		 * tagsSelectionChanged () comes only when the ticks changed.
		 */
		void setPossibleSelections (QStringList categories, bool sort = true);

		/** Ticks the categories of a line of text joined with the separator.
		 */
		void lineTextChanged (const QString& text);
	private slots:
		void buttonToggled ();
	private:
		void SetAllChecked (Qt::CheckState state);
		void ConnectItemChanged ();
		void DisconnectItemChanged ();
	signals:
		void tagsSelectionChanged (const QStringList& categories);
	};
}
