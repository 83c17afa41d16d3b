#pragma once

#include <QObject>
#include <QList>
#include <QIcon>

class QMainWindow;

namespace Velnor
{
	class MainWindow;

	/** The main windows of the program. */
	class RootWindowsManager : public QObject
	{
		Q_OBJECT

		QList<MainWindow*> Windows_;
	public:
		explicit RootWindowsManager (QObject *parent = nullptr);
		~RootWindowsManager () override;

		/** Creates the first main window. */
		void Initialize ();

		/** Lets every main window handle the quit. */
		void Release ();

		/** Deletes the main windows; the application calls it as it goes away. */
		void DestroyWindows ();

		int GetWindowsCount () const;
		QMainWindow* GetMainWindow (int index) const;
		int GetPreferredWindowIndex () const;
		QMainWindow* GetPreferredWindow () const;
	public slots:
		void add (const QString& name, QWidget *tab);
		void remove (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void bringToFront (QWidget *tab);
	signals:
		void tabIsMoving (int from, int to, int window);
	};
}
