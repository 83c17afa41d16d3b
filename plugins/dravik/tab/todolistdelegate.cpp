/*
 * Paints and edits the cells of the task tree. The column decides the work: the percentage is
 * drawn as a bar, tags and dates get special editors, and the rest goes to QStyledItemDelegate.
 * Values are read through the index by role, so a proxy model may sit between the view and
 * StorageModel.
 */
#include "todolistdelegate.h"
#include <QDateTimeEdit>
#include <QPainter>
#include <util/tags/tagscompleter.h>
#include <util/tags/tagslineedit.h>
#include "storage/storagemodel.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Dravik
{
	TodoListDelegate::TodoListDelegate (QWidget *view)
	: QStyledItemDelegate { view }
	, View_ { view }
	{
	}

	void TodoListDelegate::paint (QPainter *painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
	{
		auto opt = option;
		// The progress is read from the painted cell by role, whatever its column. The percentage
		// column ignores the changed font, as the bar below is built from option.
		if (index.data (StorageModel::ItemProgress).toInt () == 100 &&
				XmlSettingsManager::Instance ().property ("DoneStrikeOut").toBool ())
			opt.font.setStrikeOut (true);

		if (index.column () != StorageModel::Percentage)
		{
			QStyledItemDelegate::paint (painter, opt, index);
			return;
		}

		const auto& display = index.data ();

		QStyleOptionProgressBar bar;
		bar.minimum = 0;
		bar.maximum = 100;
		bar.state = option.state;
		bar.rect = option.rect;
		// A value of 40 fills two fifths of the bar and is labelled "40%".
		bar.progress = display.toInt ();
		bar.text = display.toString () + "%";
		bar.textVisible = true;
		View_->style ()->drawControl (QStyle::CE_ProgressBar, &bar, painter);
	}

	QWidget* TodoListDelegate::createEditor (QWidget *parent,
			const QStyleOptionViewItem& option, const QModelIndex& index) const
	{
		switch (index.column ())
		{
		case StorageModel::Tags:
		{
			const auto edit = new Util::TagsLineEdit { parent };
			new Util::TagsCompleter { edit };
			edit->AddSelector ();
			edit->setText (index.data (Qt::EditRole).toString ());
			edit->setFrame (false);
			return edit;
		}
		case StorageModel::DueDate:
		case StorageModel::Created:
		{
			const auto edit = new QDateTimeEdit { parent };
			edit->setFrame (false);
			edit->setCalendarPopup (true);
			edit->setDateTime (index.data (Qt::EditRole).toDateTime ());
			return edit;
		}
		default:
			return QStyledItemDelegate::createEditor (parent, option, index);
		}
	}

	void TodoListDelegate::updateEditorGeometry (QWidget *editor,
			const QStyleOptionViewItem& option, const QModelIndex& index) const
	{
		// The tag editor gets the whole cell, where the base class would use just the area of the
		// text.
		if (index.column () == StorageModel::Tags)
			editor->setGeometry (option.rect);
		else
			QStyledItemDelegate::updateEditorGeometry (editor, option, index);
	}
}
