/*
 * Shows a component's model in a DataViewWidget and turns its buttons into calls on the model's
 * owner. The model arrives after Handle () through the registered data source callback. For Add
 * and Modify a dialog is built from the model's header roles, and its values go to the owner's
 * slots by name; Remove and custom buttons call the owner without a dialog. This class writes
 * nothing to the model, so a change appears in the view when the owner makes it. The value lists
 * hold one entry per typed column, in column order.
 */
#include "itemhandlerdataview.h"
#include <util/util/signature.h>
#include <algorithm>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtDebug>
#include <xsd/colorpicker.h>
#include <xsd/datasourceroles.h>
#include <xsd/filepicker.h>
#include <xsd/xmlsettingsdialog.h>
#include "dataviewwidget.h"
#include "registeredwidgets.h"

namespace Velnor
{
	namespace
	{
		// Returns an editor without a parent, which the dialog's layout adopts. The result is null
		// for None and for an unknown type. GetEditor (), SetData () and GetData () must agree on
		// the widget class of a type, because the casts in the other two are not checked.
		QWidget* GetEditor (DataSources::DataFieldType type, const QVariant& options)
		{
			switch (type)
			{
			case DataSources::DataFieldType::None:
				return nullptr;
			case DataSources::DataFieldType::String:
			case DataSources::DataFieldType::Url:
				return new QLineEdit;
			case DataSources::DataFieldType::LocalPath:
				return new FilePicker { FilePicker::Type::ExistingDirectory };
			case DataSources::DataFieldType::Integer:
			{
				const auto box = new QSpinBox;
				// QSpinBox starts with a range of 0 to 99 and clamps what lies outside. The wide
				// range lets values through, so that the column's own limits can be checked with a
				// message on OK.
				box->setRange (-2000000, 2000000);
				return box;
			}
			case DataSources::DataFieldType::Enum:
			{
				const auto box = new QComboBox;
				for (const auto& optionVar : options.toList ())
				{
					const auto& option = optionVar.toMap ();
					const auto& iconVar = option.value ("Icon");
					const auto& icon = iconVar.canConvert<QIcon> () ? iconVar.value<QIcon> () : QIcon {};
					// The ID becomes the item's data, which is what GetData () returns; the name
					// is for display.
					box->addItem (icon, option.value ("Name").toString (), option.value ("ID"));
				}
				return box;
			}
			case DataSources::DataFieldType::Color:
				return new ColorPicker { QString {} };
			case DataSources::DataFieldType::Font:
				return new QFontComboBox;
			}

			qWarning () << "QWidget* Velnor::{anonymous}::GetEditor(Velnor::DataSources::DataFieldType, const QVariant&)"
					<< "unhandled editor type"
					<< type;
			return nullptr;
		}

		// The type must be the one the editor was built for. An invalid value gives an empty text
		// or 0, while an Enum keeps its first option.
		void SetData (QWidget *editor, DataSources::DataFieldType type, const QVariant& value)
		{
			switch (type)
			{
			case DataSources::DataFieldType::None:
				break;
			case DataSources::DataFieldType::String:
			case DataSources::DataFieldType::Url:
				qobject_cast<QLineEdit*> (editor)->setText (value.toString ());
				break;
			case DataSources::DataFieldType::LocalPath:
				qobject_cast<FilePicker*> (editor)->SetText (value.toString ());
				break;
			case DataSources::DataFieldType::Integer:
				qobject_cast<QSpinBox*> (editor)->setValue (value.toInt ());
				break;
			case DataSources::DataFieldType::Enum:
			{
				// Preselect the row's current option: by its ID, else by its shown name.
				if (!value.isValid ())
					break;
				const auto box = qobject_cast<QComboBox*> (editor);
				auto pos = box->findData (value);
				if (pos == -1)
					pos = box->findText (value.toString (), Qt::MatchExactly | Qt::MatchCaseSensitive);
				if (pos != -1)
					box->setCurrentIndex (pos);
				break;
			}
			case DataSources::DataFieldType::Color:
				qobject_cast<ColorPicker*> (editor)->SetCurrentColor (value.value<QColor> ());
				break;
			case DataSources::DataFieldType::Font:
				qobject_cast<QFontComboBox*> (editor)->setCurrentFont (value.value<QFont> ());
				break;
			}
		}

		QVariant GetData (QWidget *editor, DataSources::DataFieldType type)
		{
			switch (type)
			{
			case DataSources::DataFieldType::None:
				return {};
			case DataSources::DataFieldType::String:
			case DataSources::DataFieldType::Url:
				return qobject_cast<QLineEdit*> (editor)->text ();
			case DataSources::DataFieldType::LocalPath:
				return qobject_cast<FilePicker*> (editor)->GetText ();
			case DataSources::DataFieldType::Integer:
				return qobject_cast<QSpinBox*> (editor)->value ();
			case DataSources::DataFieldType::Enum:
				// Returns the option's ID and not its shown name.
				return qobject_cast<QComboBox*> (editor)->currentData ();
			case DataSources::DataFieldType::Color:
				return qobject_cast<ColorPicker*> (editor)->GetCurrentColor ();
			case DataSources::DataFieldType::Font:
				return qobject_cast<QFontComboBox*> (editor)->currentFont ();
			}

			qWarning () << "QVariant Velnor::{anonymous}::GetData(QWidget*, Velnor::DataSources::DataFieldType)"
					<< "unknown field type"
					<< type;
			return {};
		}

		/** The field type of a column, or None when the header gives none.
		 */
		DataSources::DataFieldType GetFieldType (const QAbstractItemModel *model, int column)
		{
			bool ok = false;
			// A header without the role gives an invalid QVariant, for which toInt () clears ok;
			// such a column counts as None and is left out of the editor.
			const auto type = model->headerData (column, Qt::Horizontal, DataSources::FieldTypeRole).toInt (&ok);
			return ok ? static_cast<DataSources::DataFieldType> (type) : DataSources::DataFieldType::None;
		}

		DataViewWidget* GetSenderView (QObject *sender)
		{
			// Gives null when the sender is no data view. The slots must pass sender () while they
			// are handling the signal, as it is not valid later.
			return qobject_cast<DataViewWidget*> (sender);
		}

		/** The model of a data view, or null, with a warning after func, when it has none yet.
		 */
		QAbstractItemModel* GetReadyModel (const DataViewWidget *view, const char *func)
		{
			const auto model = view ? view->GetViewModel () : nullptr;
			if (!model)
				qWarning () << func
						<< "model isn't ready";
			return model;
		}

		/** Calls a slot of the model's owner by name; a failure is logged after func.
		 */
		template<typename... Args>
		void InvokeOnOwner (const char *func, const QAbstractItemModel *model,
				const char *slot, const char *failure, Args... args)
		{
			// The qualified call is needed because QAbstractItemModel::parent (), which takes an
			// index, hides QObject::parent ().
			const auto target = model->QObject::parent ();
			// The slot is looked up at run time by its name and the types in Q_ARG, so renaming it
			// or changing a parameter in the owner still compiles, and the call then ends in this
			// warning.
			if (!target || !QMetaObject::invokeMethod (target, slot, args...))
				qWarning () << func
						<< "invokeMethod on "
						<< target
						<< failure;
		}
	}

	ItemHandlerDataView::ItemHandlerDataView (ItemHandlerFactory *factory)
	: Factory_ { factory }
	{
	}

	bool ItemHandlerDataView::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "dataview";
	}

	void ItemHandlerDataView::Handle (const QDomElement& item, QWidget *page, const QVariant&)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto view = new DataViewWidget { Dialog_ };
		connect (view,
				SIGNAL (addRequested ()),
				this,
				SLOT (handleAddRequested ()));
		connect (view,
				SIGNAL (modifyRequested ()),
				this,
				SLOT (handleModifyRequested ()));
		connect (view,
				SIGNAL (removeRequested ()),
				this,
				SLOT (handleRemoveRequested ()));

		// A button is disabled by the exact text "false"; a missing attribute leaves it enabled.
		if (item.attribute ("addEnabled") == "false")
			view->DisableAddButton ();
		if (item.attribute ("modifyEnabled") == "false")
			view->DisableModifyButton ();
		if (item.attribute ("removeEnabled") == "false")
			view->DisableRemoveButton ();
		const bool resize = item.attribute ("resizeToContents") == "true";

		for (auto button = item.firstChildElement ("button");
				!button.isNull ();
				button = button.nextSiblingElement ("button"))
			view->InsertCustomButton (button.attribute ("id").toUtf8 (), Dialog_->GetLabel (button));
		// The signal passes the button's id, so one slot serves the custom buttons of the view.
		connect (view,
				SIGNAL (customButtonReleased (QByteArray)),
				this,
				SLOT (handleCustomButton (QByteArray)));

		// The model is not known yet. The flag is captured by value because the callback runs
		// after this method has returned.
		RegisterDataSourceWidget (view, item, Factory_, Views_,
				[this, resize] (const QString& prop, QAbstractItemModel *model)
				{
					SetDataSource (prop, model, resize);
				});

		layout->addWidget (view, layout->rowCount (), 0, 1, 2);
	}

	void ItemHandlerDataView::SetDataSource (const QString& property, QAbstractItemModel *model, bool resizeToContents)
	{
		const auto view = FindRegisteredWidget (Views_, property, VELNOR_FUNC_INFO, "dataview for property");
		if (!view)
			return;

		view->SetViewModel (model);
		// A null model empties the view and has no signals to connect to.
		if (resizeToContents && model)
		{
			// The same model may be given again: resize once per change all the same.
			connect (model,
					&QAbstractItemModel::rowsInserted,
					view,
					&DataViewWidget::resizeColumns,
					Qt::UniqueConnection);
			// Changed cells can need more width just as new rows can.
			connect (model,
					&QAbstractItemModel::dataChanged,
					view,
					&DataViewWidget::resizeColumns,
					Qt::UniqueConnection);
		}
	}

	// An empty existing list means a new row; otherwise it must hold one value per typed column.
	// The result has the same layout: with the types String, None and Integer it has two entries,
	// and entry 1 belongs to model column 2. An empty result means that there is nothing to hand
	// to the owner, as after Cancel.
	QVariantList ItemHandlerDataView::ShowRowEditor (QAbstractItemModel *model, const QVariantList& existing)
	{
		// A snapshot of one column's header data, so that the dialog code need not map back to
		// model columns.
		struct Column
		{
			DataSources::DataFieldType Type_;
			QString Name_;
			QVariant Values_;
			bool Flag_;
			QVariant Default_;
			QVariantList Range_;
		};
		QList<Column> columns;
		for (int i = 0, cols = model->columnCount ({}); i < cols; ++i)
		{
			const auto type = GetFieldType (model, i);
			// Must match the test in handleModifyRequested (), or existing values would land in
			// the wrong editors.
			if (type == DataSources::DataFieldType::None)
				continue;

			columns.append ({
					type,
					model->headerData (i, Qt::Horizontal, Qt::DisplayRole).toString (),
					model->headerData (i, Qt::Horizontal, DataSources::FieldValuesRole),
					model->headerData (i, Qt::Horizontal, DataSources::FieldFlagRole).toBool (),
					model->headerData (i, Qt::Horizontal, DataSources::FieldDefaultRole),
					model->headerData (i, Qt::Horizontal, DataSources::FieldRangeRole).toList ()
				});
		}

		// The dialog lives on the stack and owns its editors through the layout, so their values
		// have to be read before this method returns.
		QDialog dia { Dialog_ };
		dia.setModal (true);
		dia.setWindowTitle (model->headerData (0, Qt::Horizontal, DataSources::RowEditorTitleRole).toString ());
		const auto layout = new QGridLayout { &dia };

		QList<QWidget*> editors;
		for (int j = 0; j < columns.size (); ++j)
		{
			const auto& column = columns.at (j);
			if (column.Type_ == DataSources::DataFieldType::Enum &&
					column.Values_.toList ().isEmpty ())
			{
				// A new row needs a choice that this column cannot offer, so no dialog is shown at
				// all.
				if (existing.isEmpty ())
					return {};
				// The null entry keeps editors in step with columns, since both are read with the
				// same index.
				editors << nullptr;
				continue;
			}

			// The flag matters for existing rows alone; a new row gets an editor for such a column
			// too.
			if (!existing.isEmpty () && column.Flag_)
			{
				editors << nullptr;
				continue;
			}

			const auto editor = GetEditor (column.Type_, column.Values_);
			editors << editor;
			if (!editor)
				continue;

			// An unset default leaves a new Integer at 0 and a new Enum on its first option. value
			// (j) gives an invalid QVariant instead of failing when existing is too short.
			SetData (editor, column.Type_, existing.isEmpty () ? column.Default_ : existing.value (j));

			const auto row = layout->rowCount ();
			layout->addWidget (new QLabel { column.Name_ }, row, 0, Qt::AlignRight);
			layout->addWidget (editor, row, 1);
		}

		// Hidden until a value is refused; it spans the full width below the editors.
		const auto error = new QLabel;
		error->setObjectName ("RowEditorError");
		error->setWordWrap (true);
		error->hide ();
		layout->addWidget (error, layout->rowCount (), 0, 1, -1);

		const auto buttons = new QDialogButtonBox { QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal };
		// Capturing by reference works because exec () below returns before the captured locals go
		// out of scope.
		connect (buttons,
				&QDialogButtonBox::accepted,
				&dia,
				[&]
				{
					// A value the owner would drop is refused here, where it can be mended.
					for (int j = 0; j < columns.size (); ++j)
					{
						const auto& column = columns.at (j);
						// Columns without an editor and Integer columns without exactly two limits
						// are not checked.
						if (!editors.at (j) || column.Type_ != DataSources::DataFieldType::Integer || column.Range_.size () != 2)
							continue;
						const auto value = GetData (editors.at (j), column.Type_).toInt ();
						const auto min = column.Range_.at (0).toInt ();
						const auto max = column.Range_.at (1).toInt ();
						// Both limits are allowed: with a range of 1 to 10, the values 1 and 10
						// pass and 0 is refused.
						if (value >= min && value <= max)
							continue;
						error->setText (tr ("%1 must be between %2 and %3.")
								.arg (column.Name_)
								.arg (min)
								.arg (max));
						error->show ();
						editors.at (j)->setFocus ();
						// Returning without accept () keeps the dialog open with the entered
						// values. The first column out of range is the one reported.
						return;
					}
					dia.accept ();
				});
		connect (buttons,
				&QDialogButtonBox::rejected,
				&dia,
				&QDialog::reject);
		layout->addWidget (buttons, layout->rowCount (), 0, 1, -1);

		if (dia.exec () != QDialog::Accepted)
			return {};

		// A column without an editor yields an invalid QVariant, which keeps the positions right
		// and lets the owner see that the column was not edited.
		QVariantList result;
		for (int j = 0; j < columns.size (); ++j)
			result << (editors.at (j) ? GetData (editors.at (j), columns.at (j).Type_) : QVariant {});
		return result;
	}

	void ItemHandlerDataView::handleAddRequested ()
	{
		const auto view = GetSenderView (sender ());
		const auto model = GetReadyModel (view, VELNOR_FUNC_INFO);
		if (!model)
			return;

		// The empty list asks for a new row, so the editors start with the column defaults.
		const auto& values = ShowRowEditor (model, {});
		if (values.isEmpty ())
			return;

		// The owner gets the view's object name, by which it can tell several views apart, and
		// does the insertion itself.
		InvokeOnOwner (VELNOR_FUNC_INFO, model, "addRequested", " for \"addRequested\" failed",
				Q_ARG (QString, view->objectName ()),
				Q_ARG (QVariantList, values));
	}

	void ItemHandlerDataView::handleModifyRequested ()
	{
		const auto view = GetSenderView (sender ());
		if (!view)
			return;

		// Modify works on the current row, even when several rows are selected. Without a current
		// row it does nothing.
		const auto& index = view->GetViewCurrentIndex ();
		const auto model = view->GetViewModel ();
		if (!index.isValid () || !model)
			return;

		QVariantList existing;
		for (int i = 0, cols = model->columnCount ({}); i < cols; ++i)
		{
			// Skipped here as in ShowRowEditor (), so that entry j of both lists means the same
			// column.
			if (GetFieldType (model, i) == DataSources::DataFieldType::None)
				continue;

			const auto& cell = model->index (index.row (), i, {});
			// The edit value is preferred because the display text may be shortened or formatted;
			// it is used when a model gives no edit value.
			auto data = cell.data (Qt::EditRole);
			if (data.isNull ())
				data = cell.data (Qt::DisplayRole);
			existing << data;
		}

		const auto& values = ShowRowEditor (model, existing);
		if (values.isEmpty ())
			return;

		// The row number was taken before the dialog opened, and the owner receives it unchanged.
		InvokeOnOwner (VELNOR_FUNC_INFO, model, "modifyRequested", " for \"modifyRequested\" failed",
				Q_ARG (QString, view->objectName ()),
				Q_ARG (int, index.row ()),
				Q_ARG (QVariantList, values));
	}

	void ItemHandlerDataView::handleRemoveRequested ()
	{
		const auto view = GetSenderView (sender ());
		const auto model = GetReadyModel (view, VELNOR_FUNC_INFO);
		if (!model)
			return;

		auto rows = view->GetViewSelectedRows ();
		if (rows.isEmpty ())
			return;

		// Highest row first, so an owner that removes them in this order does not shift the ones
		// still to go: for rows 2 and 5 it gets 5, then 2, and removing 5 leaves row 2 in place.
		std::sort (rows.begin (), rows.end (),
				[] (const QModelIndex& left, const QModelIndex& right)
				{
					return left.row () > right.row ();
				});

		InvokeOnOwner (VELNOR_FUNC_INFO, model, "removeRequested", " for \"removeRequested\" failed",
				Q_ARG (QString, view->objectName ()),
				Q_ARG (QModelIndexList, rows));
	}

	void ItemHandlerDataView::handleCustomButton (const QByteArray& id)
	{
		const auto view = GetSenderView (sender ());
		const auto model = GetReadyModel (view, VELNOR_FUNC_INFO);
		if (!model)
			return;

		const auto& index = view->GetViewCurrentIndex ();
		// A custom button works without a current row too; the owner then receives -1 and must not
		// use it as a row.
		const auto row = index.isValid () ? index.row () : -1;

		// The owner's slot is customButtonPressed, and the id tells it which button was released.
		InvokeOnOwner (VELNOR_FUNC_INFO, model, "customButtonPressed", " for \"handleCustomButton\" failed",
				Q_ARG (QString, view->objectName ()),
				Q_ARG (QByteArray, id),
				Q_ARG (int, row));
	}
}
