#include "windows/mainwindow.h"
#include <QTabWidget>
#include "shell/application.h"

namespace Velnor
{
	MainWindow::MainWindow (QWidget *parent)
	: QMainWindow { parent }
	, Tabs_ { new QTabWidget { this } }
	{
		setObjectName ("VelnorMainWindow");
		setWindowTitle ("Velnor");
		setCentralWidget (Tabs_);
		resize (800, 600);
	}

	QTabWidget* MainWindow::GetTabWidget () const
	{
		return Tabs_;
	}

	void MainWindow::HandleQuit ()
	{
		hide ();
	}

	void MainWindow::showFirstTime ()
	{
		const auto app = qobject_cast<Application*> (QCoreApplication::instance ());
		if (app && app->GetVarMap ().count ("minimized"))
			hide ();
		else
			show ();
	}
}
