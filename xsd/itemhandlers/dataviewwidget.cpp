/*
 * Lays out a tree view beside a column of buttons and turns button releases into signals. The
 * widget changes no rows itself: whoever connects to the signals reads the current index or the
 * selection and acts on it. The model comes later through SetViewModel (), so the getters have to
 * cope with its absence.
 */
#include "dataviewwidget.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QSpacerItem>
#include <QCoreApplication>

namespace Velnor
{
	namespace
	{
		// Looks texts up in the context that the QT_TRANSLATE_NOOP marks below use; the two must
		// stay equal or the button texts are not translated.
		QString TrDataView (const char *text)
		{
			return QCoreApplication::translate ("DataViewWidget", text);
		}
	}

	DataViewWidget::DataViewWidget (QWidget *parent)
	: QWidget { parent }
	{
		if (objectName ().isEmpty ())
			setObjectName ("DataViewWidget");
		resize (400, 300);
		setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);
		setWindowTitle ({});

		HorizontalLayout_ = new QHBoxLayout { this };
		HorizontalLayout_->setObjectName ("horizontalLayout");

		View_ = new QTreeView { this };
		View_->setSelectionMode (QAbstractItemView::ExtendedSelection);
		HorizontalLayout_->addWidget (View_);

		ButtonsLayout_ = new QVBoxLayout;
		HorizontalLayout_->addLayout (ButtonsLayout_);

		const auto makeButton = [this] (const char *text, const char *icon)
		{
			const auto button = new QPushButton { TrDataView (text), this };
			button->setProperty ("ActionIcon", QString::fromLatin1 (icon));
			ButtonsLayout_->addWidget (button);
			return button;
		};
		Add_ = makeButton (QT_TRANSLATE_NOOP ("DataViewWidget", "Add..."), "list-add");
		Modify_ = makeButton (QT_TRANSLATE_NOOP ("DataViewWidget", "Modify..."), "configure");
		Remove_ = makeButton (QT_TRANSLATE_NOOP ("DataViewWidget", "Remove"), "list-remove");

		// The expanding spacer takes the spare height and so keeps the buttons at the top.
		Spacer_ = new QSpacerItem { 20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding };
		ButtonsLayout_->addItem (Spacer_);

		connect (Add_,
				&QPushButton::released,
				this,
				&DataViewWidget::addRequested);
		connect (Modify_,
				&QPushButton::released,
				this,
				&DataViewWidget::modifyRequested);
		connect (Remove_,
				&QPushButton::released,
				this,
				&DataViewWidget::removeRequested);
	}

	void DataViewWidget::InsertCustomButton (const QByteArray& id, const QString& text)
	{
		const auto button = new QPushButton { text, this };
		button->setProperty ("XSD/Id", id);
		// Custom buttons go in just before the spacer. With three buttons at 0 to 2 and the spacer
		// at 3, the first one lands at 3 and moves the spacer to 4, so they keep their insertion
		// order.
		ButtonsLayout_->insertWidget (ButtonsLayout_->indexOf (Spacer_), button);
		connect (button,
				&QPushButton::released,
				this,
				&DataViewWidget::handleCustomButtonReleased);
	}

	void DataViewWidget::DisableAddButton ()
	{
		Add_->setEnabled (false);
	}

	void DataViewWidget::DisableModifyButton ()
	{
		Modify_->setEnabled (false);
	}

	void DataViewWidget::DisableRemoveButton ()
	{
		Remove_->setEnabled (false);
	}

	void DataViewWidget::SetViewModel (QAbstractItemModel *model)
	{
		View_->setModel (model);
	}

	QAbstractItemModel* DataViewWidget::GetViewModel () const
	{
		return View_->model ();
	}

	QModelIndex DataViewWidget::GetViewCurrentIndex () const
	{
		return View_->currentIndex ();
	}

	QModelIndexList DataViewWidget::GetViewSelectedRows () const
	{
		// The view has no selection model until a model is set.
		if (const auto selection = View_->selectionModel ())
			return selection->selectedRows (0);
		return {};
	}

	void DataViewWidget::resizeColumns ()
	{
		// Columns are sized to the items laid out in the view, so the branches are opened first.
		View_->expandAll ();
		const auto model = View_->model ();
		if (!model)
			return;
		for (int i = 0, cols = model->columnCount ({}); i < cols; ++i)
			View_->resizeColumnToContents (i);
	}

	void DataViewWidget::handleCustomButtonReleased ()
	{
		// One slot serves the custom buttons; the id stored on the sending button tells them
		// apart.
		emit customButtonReleased (sender ()->property ("XSD/Id").toByteArray ());
	}
}
