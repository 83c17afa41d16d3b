#pragma once

#include <QPoint>
#include <QTabBar>
#include <QVector>

namespace Velnor
{
	class IDNDTab;
	class MainWindow;
	class SeparateTabWidget;

	/** The tab bar of a window: real tabs followed by the new-tab pseudo-tab.
	 */
	class SeparateTabBar : public QTabBar
	{
		Q_OBJECT

		MainWindow *MainWindow_ = nullptr;
		int TabDataCounter_ = 0;
		bool MoveInProgress_ = false;
		SeparateTabWidget *TabWidget_ = nullptr;
		QPoint PressPos_;
		QWidget *NewTabButton_ = nullptr;
		mutable QVector<int> TabWidths_;
	public:
		explicit SeparateTabBar (QWidget *parent = nullptr);

		void SetMainWindow (MainWindow *window);
		void SetTabWidget (SeparateTabWidget *widget);
		void SetNewTabButton (QWidget *button);

		void SetTabClosable (int index, bool closable, QWidget *closeButton = nullptr);
		void SetTabData (int index);
		void SetMoveInProgress (bool inProgress);

		ButtonPosition GetCloseButtonPosition () const;
		ButtonPosition GetNewTabButtonPosition () const;

		/** Widths for tabs wanting the given widths in a bar of barWidth whose pseudo-tab needs pseudoWidth.
		 *
		 * Each tab is capped at a quarter of the bar; the rest is shared fairly, smallest first.
		 */
		static QVector<int> FitTabWidths (const QVector<int>& wanted, int barWidth, int pseudoWidth);

		/** Whether a tab of the fitted width shows its close button of buttonWidth. */
		static bool IsCloseButtonShown (bool current, int width, int buttonWidth);
	public slots:
		void toggleCloseButtons () const;
	private:
		QVector<int> ComputeTabWidths () const;
		bool IsPseudoTab (int index) const;
		/** The page of a real tab, if it takes part in drag and drop. */
		IDNDTab* DNDTabAt (int index) const;
	protected:
		void mousePressEvent (QMouseEvent*) override;
		void mouseReleaseEvent (QMouseEvent*) override;
		void mouseDoubleClickEvent (QMouseEvent*) override;
		void mouseMoveEvent (QMouseEvent*) override;
		void dragEnterEvent (QDragEnterEvent*) override;
		void dragMoveEvent (QDragMoveEvent*) override;
		void dropEvent (QDropEvent*) override;

		QSize tabSizeHint (int index) const override;
		void tabInserted (int index) override;
		void tabRemoved (int index) override;
		void tabLayoutChange () override;
	signals:
		void addDefaultTab ();
		void tabWasInserted (int index);
		void tabWasRemoved (int index);
		void releasedMouseAfterMove (int index);
	};
}
