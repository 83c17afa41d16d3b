/*
 * Provides the in-place editors of the locales table, working with numeric codes where the table
 * shows names. The view calls createEditor, then setEditorData to load the entry, and setModelData
 * to write the choice back through the model.
 */
#include "entriesdelegate.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QtDebug>
#include "localesmodel.h"
#include "localetexts.h"

namespace Velnor::Skelvin
{
	namespace
	{
		// The order must match the columns of LocalesModel, since only the numbers are shared.
		enum Column
		{
			LanguageColumn,
			CountryColumn,
			QualityColumn,
			TagColumn
		};

		void SelectData (QComboBox *box, int code)
		{
			// A code that is not in the list gives index -1, which leaves the box with no
			// selection.
			box->setCurrentIndex (box->findData (code));
		}
	}

	QWidget* EntriesDelegate::createEditor (QWidget *parent,
			const QStyleOptionViewItem&,
			const QModelIndex& index) const
	{
		switch (index.column ())
		{
		case LanguageColumn:
		case CountryColumn:
			return new QComboBox { parent };
		case QualityColumn:
		{
			const auto box = new QDoubleSpinBox { parent };
			box->setRange (0, 1);
			box->setSingleStep (0.1);
			return box;
		}
		case TagColumn:
			// The tag is derived from the other columns, so it gets no editor.
			return nullptr;
		default:
			qWarning () << Q_FUNC_INFO
					<< "unknown column"
					<< index;
			return nullptr;
		}
	}

	void EntriesDelegate::setEditorData (QWidget *editor, const QModelIndex& index) const
	{
		// The whole entry is needed: the country choices depend on the language, and the edit role
		// gives names, not codes.
		const auto& entry = index.data (LocalesModel::EntryRole).value<LocaleEntry> ();
		switch (index.column ())
		{
		case LanguageColumn:
		{
			const auto box = qobject_cast<QComboBox*> (editor);
			FillLanguageChoices (box);
			SelectData (box, entry.Language_);
			break;
		}
		case CountryColumn:
		{
			const auto box = qobject_cast<QComboBox*> (editor);
			FillCountryChoices (box, entry.Language_);
			SelectData (box, entry.Country_);
			break;
		}
		case QualityColumn:
			qobject_cast<QDoubleSpinBox*> (editor)->setValue (entry.Quality_);
			break;
		default:
			break;
		}
	}

	void EntriesDelegate::setModelData (QWidget *editor,
			QAbstractItemModel *model,
			const QModelIndex& index) const
	{
		switch (index.column ())
		{
		case LanguageColumn:
		case CountryColumn:
			// This sends the code stored with the choice, not its visible text, because the model
			// reads it with toInt.
			model->setData (index, qobject_cast<QComboBox*> (editor)->currentData (), Qt::EditRole);
			break;
		case QualityColumn:
			model->setData (index, qobject_cast<QDoubleSpinBox*> (editor)->value (), Qt::EditRole);
			break;
		default:
			break;
		}
	}
}
