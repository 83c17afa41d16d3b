#pragma once

#include <QMainWindow>

class QTabWidget;

namespace Velnor
{
	/** A main window: for now the tabs of the plug-ins in a plain tab widget. */
	class MainWindow : public QMainWindow
	{
		Q_OBJECT

		QTabWidget *Tabs_;
	public:
		explicit MainWindow (QWidget *parent = nullptr);

		QTabWidget* GetTabWidget () const;

		/** Lets the window save and close itself as the program quits. */
		void HandleQuit ();
	public slots:
		/** Shows the window at the end of start-up, or keeps it hidden with "minimized". */
		void showFirstTime ();
	};
}
