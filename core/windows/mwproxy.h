#pragma once

#include <QObject>
#include <interfaces/core/imwproxy.h>

namespace Velnor
{
	class DockManager;
	class MainWindow;

	/** The proxy through which plug-ins reach one main window; dock requests go to the
	 * dock manager, which keeps the docks of every window.
	 */
	class MWProxy : public QObject
				  , public IMWProxy
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IMWProxy)

		MainWindow * const Window_;
		DockManager * const Docks_;
	public:
		MWProxy (MainWindow *window, DockManager *docks, QObject *parent = nullptr);

		MainWindow* GetMainWindow () const;

		void AddDockWidget (Qt::DockWidgetArea area, QDockWidget *dock) override;
		void AssociateDockWidget (QDockWidget *dock, QWidget *tab) override;
		void SetDockWidgetVisibility (QDockWidget *dock, bool visible) override;
		void SetViewActionVisibility (QDockWidget *dock, bool visible) override;
		void SetViewActionShortcut (QDockWidget *dock, const QKeySequence& sequence) override;
		void AddToolbar (QToolBar *bar, Qt::ToolBarArea area) override;
		void AddSideWidget (QWidget *widget, WidgetArea area) override;
		void ToggleVisibility () override;
		void ShowMain () override;
		QMenu* GetMainMenu () override;
		void HideMainMenu () override;
	private:
		bool HasDocks () const;
	};
}
