/*
 * Declares the object that manages one window's tabs on top of a SeparateTabWidget. The widget
 * calls back into it once the manager is set: on a switch to a page it asks GetToolBar for the bar
 * to show, and the side mouse buttons call rotateLeft and rotateRight. The widget, window and menu
 * manager are fixed at construction.
 */
#pragma once

#include <QIcon>
#include <QMap>
#include <QObject>
#include <QStringList>

class QAction;
class QEvent;
class QToolBar;

namespace Velnor
{
	class MainWindow;
	class NewTabMenuManager;
	class SeparateTabWidget;

	/** The tabs of one window: adding, closing, naming, rotating, and what follows the current tab.
	 */
	class TabManager : public QObject
	{
		Q_OBJECT

		SeparateTabWidget * const TabWidget_;
		MainWindow * const MainWindow_;
		/* May be null, as the constructor allows, so test it before use. */
		NewTabMenuManager * const NewTabMenu_;
		QStringList TabNames_;
		QList<QEvent*> ForwardedEvents_;
		QMap<QString, QList<QAction*>> MergedMenus_;
	public:
		/** Single-instance and auto-open tabs coming and going are told to the New-tab menu,
		 * which may be null.
		 */
		TabManager (SeparateTabWidget *tabWidget, MainWindow *window,
				NewTabMenuManager *newTabMenu, QObject *parent);

		/* SeparateTabWidget calls this in the middle of a switch, before its stack shows the new
		   page, so the answer has to come from the index and not from the current widget. */
		QToolBar* GetToolBar (int index) const;
		QWidget* GetCurrentWidget () const;
		QWidget* GetWidget (int index) const;
		int GetWidgetCount () const;
		int GetTabIndex (QWidget *tab) const;

		void RefreshWindowTitle ();

		QStringList GetTabNames () const;
		void SetTabNames (const QStringList& names);

		void ForwardToCurrentTab (QEvent *event);
	private:
		void WithdrawMergedMenus ();
	public slots:
		void add (const QString& name, QWidget *tab);
		void add (const QString& name, QWidget *tab, QIcon icon);
		void remove (QWidget *tab);
		void remove (int index);
		void removeByContents (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void bringToFront (QWidget *tab);
		void rotateLeft ();
		void rotateRight ();
		void navigateToTabNumber ();
		void handleCurrentChanged (int index);
		void handleMoveHappened (int from, int to);
		void handleCloseAllButCurrent ();
	private slots:
		void handlePageDestroyed (int index);
	signals:
		void currentTabChanged (QWidget *tab);
	};
}
