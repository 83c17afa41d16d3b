/*
 * Lays out and drives the tab bar, whose last tab is a pseudo-tab for opening new ones, so loops
 * over real tabs stop at count () - 1. Tab widths are computed together on the first size hint,
 * cached, and dropped at each layout change; they also decide which close buttons show. A press
 * picks the mode for the moves after it: without modifiers QTabBar reorders the tabs itself, with
 * one a drag starts. A drag carries either the page's own data or a reordering mark that the drop
 * turns into a tab move.
 */
#include "windows/tabbar.h"
#include <algorithm>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QtDebug>
#include <util/util/signature.h>
#include <interfaces/idndtab.h>
#include <interfaces/ihavetabs.h>
#include "windows/tabmanager.h"
#include "windows/tabwidget.h"

namespace Velnor
{
	namespace
	{
		const QString DragActionMime = "x-velnor/tab-drag-action";
		const QString TabClassMime = "x-velnor/tab-tabclass";
		const QByteArray Reordering = "reordering";
	}

	SeparateTabBar::SeparateTabBar (QWidget *parent)
	: QTabBar { parent }
	{
		setObjectName ("org_Velnor_MainWindow_CentralTabBar");
		setExpanding (false);
		setIconSize ({ 15, 15 });
		setContextMenuPolicy (Qt::CustomContextMenu);
		setElideMode (Qt::ElideRight);
		setDocumentMode (true);
		setAcceptDrops (true);
		setMovable (true);
		setUsesScrollButtons (true);

		// The pseudo-tab exists from the start, and IsPseudoTab recognises it by its place alone.
		// Real tabs must be inserted before it.
		addTab ({});

		connect (this,
				&QTabBar::currentChanged,
				this,
				&SeparateTabBar::toggleCloseButtons);
	}

	void SeparateTabBar::SetMainWindow (MainWindow *window)
	{
		MainWindow_ = window;
	}

	void SeparateTabBar::SetTabWidget (SeparateTabWidget *widget)
	{
		TabWidget_ = widget;
	}

	void SeparateTabBar::SetNewTabButton (QWidget *button)
	{
		NewTabButton_ = button;
		// The button sits on the side the close buttons don't use, so code that looks up close
		// buttons by position doesn't find it.
		setTabButton (count () - 1, GetNewTabButtonPosition (), button);
	}

	void SeparateTabBar::SetTabClosable (int index, bool closable, QWidget *closeButton)
	{
		if (index < 0 || index >= count ())
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid index " << index;
			return;
		}
		setTabButton (index, GetCloseButtonPosition (), closable ? closeButton : nullptr);
	}

	void SeparateTabBar::SetTabData (int index)
	{
		if (index < 0 || index >= count ())
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid index " << index;
			return;
		}
		// The counter only grows, so a number is not given twice by this bar, even after tabs are
		// closed.
		setTabData (index, ++TabDataCounter_);
	}

	void SeparateTabBar::SetMoveInProgress (bool inProgress)
	{
		MoveInProgress_ = inProgress;
	}

	QTabBar::ButtonPosition SeparateTabBar::GetCloseButtonPosition () const
	{
		return static_cast<ButtonPosition> (style ()->styleHint (QStyle::SH_TabBar_CloseButtonPosition));
	}

	QTabBar::ButtonPosition SeparateTabBar::GetNewTabButtonPosition () const
	{
		return GetCloseButtonPosition () == LeftSide ? RightSide : LeftSide;
	}

	// Goes from the narrowest tab up, so room a small tab leaves unused raises the share of the
	// wider ones. With wanted 300, 60, 300, 300, 300, a bar of 400 and a pseudo-tab of 40, the cap
	// makes them 100, 60, 100, 100, 100 and 360 is left. The first share is 360 / 5 = 72, so the
	// 60 fits; then 300 / 4 = 75 is below 100, and the other four get 75 each.
	QVector<int> SeparateTabBar::FitTabWidths (const QVector<int>& wanted, int barWidth, int pseudoWidth)
	{
		QVector<QPair<int, int>> hints;
		for (int i = 0; i < wanted.size (); ++i)
			hints.append ({ i, std::min (wanted.at (i), barWidth / 4) });
		std::stable_sort (hints.begin (), hints.end (),
				[] (const QPair<int, int>& l, const QPair<int, int>& r) { return l.second < r.second; });

		QVector<int> result (wanted.size (), 0);
		int remaining = barWidth - pseudoWidth;
		int pos = 0;
		while (pos < hints.size ())
		{
			const int left = hints.size () - pos;
			const int share = remaining / left;
			// The hints are sorted, so once one exceeds the share, those after it do too and can
			// all take the same width. Pixels lost in the division stay unused.
			if (share < hints.at (pos).second)
			{
				for (; pos < hints.size (); ++pos)
					result [hints.at (pos).first] = share;
				break;
			}
			result [hints.at (pos).first] = hints.at (pos).second;
			remaining -= hints.at (pos).second;
			++pos;
		}
		return result;
	}

	bool SeparateTabBar::IsCloseButtonShown (bool current, int width, int buttonWidth)
	{
		// The same as width > 2.5 * buttonWidth, without fractions: for a button of 16, a tab of
		// 41 shows it and one of 40 doesn't. The current tab shows it at any width.
		return current || width * 2 > buttonWidth * 5;
	}

	QVector<int> SeparateTabBar::ComputeTabWidths () const
	{
		const auto closePos = GetCloseButtonPosition ();
		QVector<int> wanted;
		for (int i = 0; i < count () - 1; ++i)
		{
			// Called on the base class on purpose: the override would come back here while the
			// cache is empty and never end.
			int w = QTabBar::tabSizeHint (i).width ();
			const auto button = tabButton (i, closePos);
			// The base hint counts the button even when hidden, so its width is taken off again.
			if (button && button->isHidden ())
				w -= button->width ();
			wanted << w;
		}
		const int pseudo = count () ? QTabBar::tabSizeHint (count () - 1).width () : 0;
		return FitTabWidths (wanted, width (), pseudo);
	}

	void SeparateTabBar::toggleCloseButtons () const
	{
		// With an empty cache the widths are filled in for this call only, so size hints asked for
		// while buttons change don't compute them again. They are cleared at the end because they
		// were measured with the old button visibility. A call from tabSizeHint finds the cache
		// filled and leaves it.
		const bool computed = TabWidths_.isEmpty ();
		if (computed)
			TabWidths_ = ComputeTabWidths ();

		const auto closePos = GetCloseButtonPosition ();
		const auto current = currentIndex ();
		for (int i = 0; i < count () - 1; ++i)
			if (const auto button = tabButton (i, closePos))
				button->setVisible (IsCloseButtonShown (i == current, TabWidths_.value (i), button->width ()));

		if (computed)
			TabWidths_.clear ();
	}

	IDNDTab* SeparateTabBar::DNDTabAt (int index) const
	{
		if (!TabWidget_ || index < 0 || IsPseudoTab (index))
			return nullptr;
		return qobject_cast<IDNDTab*> (TabWidget_->Widget (index));
	}

	bool SeparateTabBar::IsPseudoTab (int index) const
	{
		// The lower bound matters for an empty bar, where count () - 1 is -1 and would match the
		// -1 of tabAt.
		return index >= 0 && index == count () - 1;
	}

	QSize SeparateTabBar::tabSizeHint (int index) const
	{
		const auto base = QTabBar::tabSizeHint (index);
		if (index == count () - 1)
			return base;

		if (TabWidths_.isEmpty ())
		{
			// The cache must be filled before toggleCloseButtons, which otherwise would compute
			// the widths itself and clear them, leaving 0 for the tab below.
			TabWidths_ = ComputeTabWidths ();
			toggleCloseButtons ();
		}
		return { TabWidths_.value (index), base.height () };
	}

	void SeparateTabBar::tabLayoutChange ()
	{
		TabWidths_.clear ();
		QTabBar::tabLayoutChange ();
	}

	void SeparateTabBar::tabInserted (int index)
	{
		QTabBar::tabInserted (index);
		emit tabWasInserted (index);
	}

	void SeparateTabBar::tabRemoved (int index)
	{
		QTabBar::tabRemoved (index);
		emit tabWasRemoved (index);
	}

	void SeparateTabBar::mousePressEvent (QMouseEvent *event)
	{
		// Swallowed so that the pseudo-tab never becomes current by a click; the release is what
		// opens a tab.
		if (event->button () == Qt::LeftButton && IsPseudoTab (tabAt (event->pos ())))
			return;

		// This choice holds until the next press: mouseMoveEvent reads isMovable to tell
		// reordering by QTabBar from a drag of its own.
		setMovable (event->modifiers () == Qt::NoModifier);
		if (event->button () == Qt::LeftButton)
			PressPos_ = event->pos ();
		QTabBar::mousePressEvent (event);
	}

	void SeparateTabBar::mouseReleaseEvent (QMouseEvent *event)
	{
		const auto index = tabAt (event->pos ());
		if (event->button () == Qt::LeftButton && IsPseudoTab (index))
		{
			emit addDefaultTab ();
			return;
		}

		if (MoveInProgress_)
		{
			// The move is announced while the flag is still set. currentChanged is then emitted by
			// hand, since the index may be the same as before, and toggleCloseButtons runs on it.
			emit releasedMouseAfterMove (currentIndex ());
			MoveInProgress_ = false;
			emit currentChanged (currentIndex ());
		}
		else if (event->button () == Qt::MiddleButton && index >= 0 && !IsPseudoTab (index))
		{
			if (TabWidget_ && TabWidget_->GetTabManager ())
				TabWidget_->GetTabManager ()->remove (index);
		}
		QTabBar::mouseReleaseEvent (event);
	}

	void SeparateTabBar::mouseDoubleClickEvent (QMouseEvent *event)
	{
		QWidget::mouseDoubleClickEvent (event);
		if (tabAt (event->pos ()) == -1)
			emit addDefaultTab ();
	}

	void SeparateTabBar::mouseMoveEvent (QMouseEvent *event)
	{
		if (isMovable ())
		{
			QTabBar::mouseMoveEvent (event);
			return;
		}

		if (!(event->buttons () & Qt::LeftButton) ||
				(event->pos () - PressPos_).manhattanLength () < QApplication::startDragDistance ())
			return;

		// The tab is the one under the press, not under the pointer, which may have crossed to a
		// neighbour before the drag distance was reached.
		const auto index = tabAt (PressPos_);
		if (!TabWidget_ || index < 0 || IsPseudoTab (index))
			return;
		const auto page = TabWidget_->Widget (index);
		const auto itw = qobject_cast<ITabWidget*> (page);
		if (!itw)
		{
			qWarning () << VELNOR_FUNC_INFO << "widget at" << index << "doesn't implement ITabWidget";
			return;
		}

		const auto pixmap = page->grab ();
		const auto data = new QMimeData;
		const auto dnd = qobject_cast<IDNDTab*> (page);
		// Control forces reordering even for a page that can fill in its own data; a page without
		// IDNDTab can be dragged for reordering only.
		if (dnd && event->modifiers () != Qt::ControlModifier)
			dnd->FillMimeData (data);
		else
		{
			data->setData (DragActionMime, Reordering);
			data->setData (TabClassMime, itw->GetTabClassInfo ().TabClass_);
		}

		const auto drag = new QDrag { this };
		drag->setMimeData (data);
		// The lower bound keeps a page one pixel wide from being scaled to width 0.
		drag->setPixmap (pixmap.scaledToWidth (std::max (1, pixmap.width () / 2), Qt::SmoothTransformation));
		drag->exec (Qt::MoveAction);
	}

	void SeparateTabBar::dragEnterEvent (QDragEnterEvent *event)
	{
		dragMoveEvent (event);
	}

	void SeparateTabBar::dragMoveEvent (QDragMoveEvent *event)
	{
		const auto index = tabAt (event->pos ());
		if (IsPseudoTab (index))
			return;

		const auto data = event->mimeData ();
		// Foreign data raises the tab under the pointer, so the user can go on to drop into its
		// page. A reordering drag must not switch tabs on its way.
		if (data->formats ().contains (DragActionMime) && data->data (DragActionMime) == Reordering)
			event->acceptProposedAction ();
		else if (index >= 0 && TabWidget_)
			TabWidget_->setCurrentIndex (index);

		if (const auto dnd = DNDTabAt (index))
			dnd->HandleDragEnter (event);
	}

	void SeparateTabBar::dropEvent (QDropEvent *event)
	{
		const auto index = tabAt (event->pos ());
		const auto data = event->mimeData ();
		if (!data->formats ().contains (DragActionMime) || data->data (DragActionMime) != Reordering)
		{
			if (const auto dnd = DNDTabAt (index))
				dnd->HandleDrop (event);
			return;
		}

		// The source tab is found through PressPos_, as in mouseMoveEvent. Dropping on the same
		// tab, on empty space or on the pseudo-tab moves nothing.
		const auto from = tabAt (PressPos_);
		if (index == from || index < 0 || IsPseudoTab (index) || from < 0 || IsPseudoTab (from))
			return;

		moveTab (from, index);
		emit releasedMouseAfterMove (index);
		event->acceptProposedAction ();
	}
}
