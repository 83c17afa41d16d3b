/*
 * Declares a view that reports what the user asks for and leaves the work to the receiver. Call
 * SetViewModel () before relying on the model or index getters.
 */
#pragma once

#include <QWidget>
#include <QModelIndex>

class QTreeView;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class QSpacerItem;
class QAbstractItemModel;

namespace Velnor
{
	/** A tree view of a component's model with Add, Modify, Remove and custom buttons.
	 */
	class DataViewWidget : public QWidget
	{
		Q_OBJECT

		QHBoxLayout *HorizontalLayout_;
		QTreeView *View_;
		QVBoxLayout *ButtonsLayout_;
		QPushButton *Add_;
		QPushButton *Modify_;
		QPushButton *Remove_;
		/* Marks the end of the buttons; InsertCustomButton () looks up its position. */
		QSpacerItem *Spacer_;
	public:
		explicit DataViewWidget (QWidget *parent = nullptr);

		void InsertCustomButton (const QByteArray& id, const QString& text);

		void DisableAddButton ();
		void DisableModifyButton ();
		void DisableRemoveButton ();

		void SetViewModel (QAbstractItemModel*);
		/* Null until a model is set. */
		QAbstractItemModel* GetViewModel () const;
		QModelIndex GetViewCurrentIndex () const;
		QModelIndexList GetViewSelectedRows () const;
	public slots:
		void resizeColumns ();
	private slots:
		void handleCustomButtonReleased ();
	signals:
		void addRequested ();
		void modifyRequested ();
		void removeRequested ();
		/* Carries the id that was given to InsertCustomButton (). */
		void customButtonReleased (const QByteArray& id);
	};
}
