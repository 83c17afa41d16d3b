#pragma once

#include <memory>
#include <QWidget>
#include <interfaces/ihavetabs.h>
#include <interfaces/structures.h>
#include "storage/todoitem.h"

class QMenu;
class QToolBar;
class QModelIndex;

namespace Ui
{
	class TodoTab;
}

namespace Velnor::Dravik
{
	class TodoSFProxyModel;
	class TodoStorage;

	/** The tree of all tasks with a filter line, a tool bar and a context
	 * menu to add, nest, remove, clone, comment, schedule and rate them.
	 */
	class TodoTab : public QWidget
				  , public ITabWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ITabWidget)

		const std::unique_ptr<Ui::TodoTab> Ui_;
		const TabClassInfo TC_;
		QObject * const Plugin_;
		TodoSFProxyModel * const ProxyModel_;
		// Without parents: deleted by the destructor.
		QMenu * const ProgressMenu_;
		QMenu * const DueDateMenu_;
		QToolBar * const Bar_;
	public:
		TodoTab (const TabClassInfo& tc, QObject *plugin, QWidget *parent = nullptr);
		~TodoTab () override;

		TabClassInfo GetTabClassInfo () const override;
		QObject* GetOwnerPlugin () const override;
		void Remove () override;
		QToolBar* GetToolBar () const override;
	private:
		void CreateActions ();
		void FillProgressMenu ();
		void FillDueDateMenu ();
		QModelIndex GetCurrentIndex () const;
		TodoStorage* GetStorage () const;
		TodoItem_ptr RunAddDialog () const;
	private slots:
		void handleAddTodoRequested ();
		void handleAddChildTodoRequested ();
		void handleRemoveTodoRequested ();
		void handleCloneTodoRequested ();
		void handleEditCommentRequested ();
		void handleSetDueDateRequested ();
		void handleSetCustomDueDateRequested ();
		void handleQuickProgress ();
		void handleImport ();
		void handleExport ();
	signals:
		void removeTab (QWidget *tab);
		void gotEntity (const Velnor::Entity& entity);
	};
}
