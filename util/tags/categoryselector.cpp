/*
 * Shows categories as checkable rows of a tree and reports tick changes as one signal carrying the
 * full list of ticked categories. The tree itself holds the selection: setPossibleSelections fills
 * it, and the getters read it back row by row. A user's click travels from the tree's itemChanged
 * through buttonToggled to tagsSelectionChanged. Bulk changes either cut that connection and emit
 * at most once at the end, or block the dialog's own signals.
 */
#include "categoryselector.h"
#include <algorithm>
#include <QAction>
#include <QMoveEvent>
#include <QScreen>
#include <QTreeWidget>
#include "ui_categoryselector.h"

namespace Velnor::Util
{
	namespace
	{
		QRect GetAvailableGeometry (const QWidget *widget)
		{
			const auto screen = widget->screen ();
			// Without a screen the rectangle is empty, so the width and height taken from it are
			// 0.
			return screen ? screen->availableGeometry () : QRect {};
		}
	}

	CategorySelector::CategorySelector (QWidget *parent)
	: QDialog { parent }
	, Ui_ { std::make_shared<Ui::CategorySelector> () }
	{
		setWindowTitle (tr ("Tags selector"));
		setWindowFlags (Qt::Dialog | Qt::WindowStaysOnTopHint);
		Ui_->setupUi (this);

		Ui_->Tree_->setRootIsDecorated (false);
		Ui_->Tree_->setUniformRowHeights (true);

		// Dividing first keeps whole numbers: a height of 1000 gives 333 * 2 = 666.
		setMinimumHeight (GetAvailableGeometry (this).height () / 3 * 2);

		ConnectItemChanged ();

		const auto all = new QAction (tr ("Select all"), this);
		connect (all,
				&QAction::triggered,
				this,
				&CategorySelector::selectAll);
		const auto none = new QAction (tr ("Select none"), this);
		connect (none,
				&QAction::triggered,
				this,
				&CategorySelector::selectNone);
		Ui_->Tree_->addAction (all);
		Ui_->Tree_->addAction (none);
		Ui_->Tree_->setContextMenuPolicy (Qt::ActionsContextMenu);

		SetButtonsMode (parent ? ButtonsHidden : ButtonsClose);
	}

	void CategorySelector::SetCaption (const QString& caption)
	{
		Caption_ = caption;
		Ui_->Tree_->setHeaderLabel (caption);
	}

	QString CategorySelector::GetSeparator () const
	{
		return Separator_;
	}

	void CategorySelector::SetSeparator (const QString& separator)
	{
		Separator_ = separator;
	}

	void CategorySelector::SetButtonsMode (ButtonsMode mode)
	{
		switch (mode)
		{
		case ButtonsHidden:
			Ui_->ButtonsBox_->hide ();
			// Leaves before the show () below, which the other modes need to bring back a box
			// hidden earlier.
			return;
		case ButtonsClose:
			Ui_->ButtonsBox_->setStandardButtons (QDialogButtonBox::Close);
			break;
		case ButtonsOkCancel:
			Ui_->ButtonsBox_->setStandardButtons (QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
			break;
		}
		Ui_->ButtonsBox_->show ();
	}

	QStringList CategorySelector::GetSelections () const
	{
		QStringList result;
		for (int i = 0, count = Ui_->Tree_->topLevelItemCount (); i < count; ++i)
		{
			const auto item = Ui_->Tree_->topLevelItem (i);
			if (item->checkState (0) == Qt::Checked)
				result << item->data (0, CategoryRole).toString ();
		}
		return result;
	}

	// The numbers are rows in the tree's present order; a later setPossibleSelections can give
	// them to other categories.
	QList<int> CategorySelector::GetSelectedIndexes () const
	{
		QList<int> result;
		for (int i = 0, count = Ui_->Tree_->topLevelItemCount (); i < count; ++i)
			if (Ui_->Tree_->topLevelItem (i)->checkState (0) == Qt::Checked)
				result << i;
		return result;
	}

	void CategorySelector::SetSelections (const QStringList& categories)
	{
		// A changed tick still reaches buttonToggled, but the blocked dialog sends no
		// tagsSelectionChanged. This ends the round trip when an edit answers that signal by
		// changing its text, which comes back through lineTextChanged.
		const QSignalBlocker blocker { this };
		for (int i = 0, count = Ui_->Tree_->topLevelItemCount (); i < count; ++i)
		{
			const auto item = Ui_->Tree_->topLevelItem (i);
			const bool checked = categories.contains (item->data (0, CategoryRole).toString ());
			item->setCheckState (0, checked ? Qt::Checked : Qt::Unchecked);
		}
	}

	void CategorySelector::moveEvent (QMoveEvent *event)
	{
		QDialog::moveEvent (event);

		const auto& pos = event->pos ();
		const auto& available = GetAvailableGeometry (this);
		const int screenWidth = available.width ();
		const int screenHeight = available.height ();

		// The overhang past the right edge is the shift: x 1700 and width 400 on a width of 1920
		// give 2100 - 1920 = 180, so the dialog goes to x 1520.
		const int dx = pos.x () + width () > screenWidth ? pos.x () + width () - screenWidth : 0;
		const int dy = screenHeight > height () && pos.y () + height () > screenHeight ?
				pos.y () + height () - screenHeight :
				0;
		if (dx || dy)
			move (pos.x () - dx, pos.y () - dy);
	}

	void CategorySelector::selectAll ()
	{
		// Runs with the tree disconnected, so listeners get the one full list below and not a
		// signal for each row.
		SetAllChecked (Qt::Checked);

		QStringList all;
		for (int i = 0, count = Ui_->Tree_->topLevelItemCount (); i < count; ++i)
			all << Ui_->Tree_->topLevelItem (i)->data (0, CategoryRole).toString ();
		emit tagsSelectionChanged (all);
	}

	void CategorySelector::selectNone ()
	{
		SetAllChecked (Qt::Unchecked);
		emit tagsSelectionChanged ({});
	}

	void CategorySelector::setPossibleSelections (QStringList categories, bool sort)
	{
		// Must be read before clear (), which deletes the items that hold the ticks.
		const auto& previous = GetSelections ();

		DisconnectItemChanged ();
		Ui_->Tree_->clear ();

		if (sort)
			std::sort (categories.begin (), categories.end ());

		QList<QTreeWidgetItem*> items;
		for (const auto& category : categories)
		{
			if (category.isEmpty ())
				continue;

			const auto item = new QTreeWidgetItem { QStringList { category } };
			item->setFlags (item->flags () | Qt::ItemIsUserCheckable);
			item->setCheckState (0, previous.contains (category) ? Qt::Checked : Qt::Unchecked);
			item->setData (0, CategoryRole, category);
			items << item;
		}
		// The tree takes ownership of the items here.
		Ui_->Tree_->addTopLevelItems (items);
		Ui_->Tree_->setHeaderLabel (Caption_);

		ConnectItemChanged ();

		// The ticks of categories that still exist stay.
		if (const auto& current = GetSelections (); current != previous)
			emit tagsSelectionChanged (current);
	}

	void CategorySelector::lineTextChanged (const QString& text)
	{
		// With the separator "; " the text "a; b" ticks a and b; an empty text unticks every row.
		SetSelections (text.split (Separator_, Qt::SkipEmptyParts));
	}

	void CategorySelector::buttonToggled ()
	{
		emit tagsSelectionChanged (GetSelections ());
	}

	void CategorySelector::SetAllChecked (Qt::CheckState state)
	{
		DisconnectItemChanged ();
		for (int i = 0, count = Ui_->Tree_->topLevelItemCount (); i < count; ++i)
			Ui_->Tree_->topLevelItem (i)->setCheckState (0, state);
		ConnectItemChanged ();
	}

	void CategorySelector::ConnectItemChanged ()
	{
		// UniqueConnection keeps a repeated call from connecting twice, which would report each
		// tick twice.
		connect (Ui_->Tree_,
				&QTreeWidget::itemChanged,
				this,
				&CategorySelector::buttonToggled,
				Qt::UniqueConnection);
	}

	void CategorySelector::DisconnectItemChanged ()
	{
		disconnect (Ui_->Tree_,
				&QTreeWidget::itemChanged,
				this,
				&CategorySelector::buttonToggled);
	}
}
