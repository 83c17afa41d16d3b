#include "windows/rootwindowsmanager.h"
#include <util/util/signature.h>
#include <QTabWidget>
#include <QtDebug>
#include "windows/mainwindow.h"

namespace Velnor
{
	namespace
	{
		QTabWidget* FindTabs (const QList<MainWindow*>& windows, QWidget *tab)
		{
			for (const auto window : windows)
				if (window->GetTabWidget ()->indexOf (tab) >= 0)
					return window->GetTabWidget ();
			return nullptr;
		}
	}

	RootWindowsManager::RootWindowsManager (QObject *parent)
	: QObject { parent }
	{
	}

	RootWindowsManager::~RootWindowsManager ()
	{
		DestroyWindows ();
	}

	void RootWindowsManager::DestroyWindows ()
	{
		qDeleteAll (Windows_);
		Windows_.clear ();
	}

	void RootWindowsManager::Initialize ()
	{
		if (!Windows_.isEmpty ())
			return;

		Windows_ << new MainWindow;
	}

	void RootWindowsManager::Release ()
	{
		for (const auto window : Windows_)
			window->HandleQuit ();
	}

	int RootWindowsManager::GetWindowsCount () const
	{
		return Windows_.size ();
	}

	QMainWindow* RootWindowsManager::GetMainWindow (int index) const
	{
		return Windows_.value (index);
	}

	int RootWindowsManager::GetPreferredWindowIndex () const
	{
		return 0;
	}

	QMainWindow* RootWindowsManager::GetPreferredWindow () const
	{
		return GetMainWindow (GetPreferredWindowIndex ());
	}

	void RootWindowsManager::add (const QString& name, QWidget *tab)
	{
		if (Windows_.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no main window for"
					<< name;
			return;
		}
		Windows_.first ()->GetTabWidget ()->addTab (tab, name);
	}

	void RootWindowsManager::remove (QWidget *tab)
	{
		if (const auto tabs = FindTabs (Windows_, tab))
			tabs->removeTab (tabs->indexOf (tab));
	}

	void RootWindowsManager::changeTabName (QWidget *tab, const QString& name)
	{
		if (const auto tabs = FindTabs (Windows_, tab))
			tabs->setTabText (tabs->indexOf (tab), name);
	}

	void RootWindowsManager::changeTabIcon (QWidget *tab, const QIcon& icon)
	{
		if (const auto tabs = FindTabs (Windows_, tab))
			tabs->setTabIcon (tabs->indexOf (tab), icon);
	}

	void RootWindowsManager::bringToFront (QWidget *tab)
	{
		if (const auto tabs = FindTabs (Windows_, tab))
			tabs->setCurrentWidget (tab);
	}
}
