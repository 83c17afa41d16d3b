/*
 * Lays items out in rows that wrap at the right edge. DoLayout does all the placing: setGeometry
 * has it move the items, while heightForWidth runs the same pass without moving them, so the
 * height promised matches the rows produced. Spacings are resolved in steps, from the
 * constructor's value through the parent to the style, with -1 meaning still undecided.
 */
#include "flowlayout.h"
#include <QApplication>
#include <QWidget>

namespace Velnor::Util
{
	FlowLayout::FlowLayout (QWidget *parent, int margin, int hSpacing, int vSpacing)
	: QLayout { parent }
	, HSpace_ { hSpacing }
	, VSpace_ { vSpacing }
	{
		// QLayout treats a negative margin as unset and falls back to its own default.
		setContentsMargins (margin, margin, margin, margin);
	}

	FlowLayout::FlowLayout (int margin, int hSpacing, int vSpacing)
	: HSpace_ { hSpacing }
	, VSpace_ { vSpacing }
	{
		setContentsMargins (margin, margin, margin, margin);
	}

	// The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
	FlowLayout::~FlowLayout ()
	{
		while (const auto item = takeAt (0))
			delete item;
	}

	void FlowLayout::addItem (QLayoutItem *item)
	{
		ItemList_ << item;
	}

	Qt::Orientations FlowLayout::expandingDirections () const
	{
		return {};
	}

	// Takes the largest minimum on each axis, since every item can have a row to itself. Items of
	// at least 50x10 and 20x30 with margins of 5 give 60x40.
	QSize FlowLayout::minimumSize () const
	{
		QSize size;
		for (const auto item : ItemList_)
			size = size.expandedTo (item->minimumSize ());

		const auto& margins = contentsMargins ();
		size += QSize { margins.left () + margins.right (), margins.top () + margins.bottom () };
		return size;
	}

	void FlowLayout::setGeometry (const QRect& rect)
	{
		QLayout::setGeometry (rect);
		DoLayout (rect, false);
	}

	// Qt walks a layout by index until it gets null, so an index out of range must give null here
	// rather than fail.
	QLayoutItem* FlowLayout::itemAt (int index) const
	{
		return ItemList_.value (index);
	}

	QLayoutItem* FlowLayout::takeAt (int index)
	{
		if (index < 0 || index >= ItemList_.size ())
			return nullptr;
		return ItemList_.takeAt (index);
	}

	int FlowLayout::count () const
	{
		return ItemList_.size ();
	}

	bool FlowLayout::hasHeightForWidth () const
	{
		return true;
	}

	// The height of 0 does no harm: DoLayout wraps by width and never compares against the bottom
	// edge.
	int FlowLayout::heightForWidth (int width) const
	{
		return DoLayout ({ 0, 0, width, 0 }, true);
	}

	QSize FlowLayout::sizeHint () const
	{
		return minimumSize ();
	}

	int FlowLayout::horizontalSpacing () const
	{
		return HSpace_ >= 0 ? HSpace_ : SmartSpacing (QStyle::PM_LayoutHorizontalSpacing);
	}

	int FlowLayout::verticalSpacing () const
	{
		return VSpace_ >= 0 ? VSpace_ : SmartSpacing (QStyle::PM_LayoutVerticalSpacing);
	}

	// Returns -1 for a layout without a parent, which makes DoLayout ask the style. A parent that
	// is not a widget can only be another layout, hence the cast.
	int FlowLayout::SmartSpacing (QStyle::PixelMetric metric) const
	{
		const auto parentObj = parent ();
		if (!parentObj)
			return -1;
		if (parentObj->isWidgetType ())
		{
			const auto parentWidget = static_cast<QWidget*> (parentObj);
			return parentWidget->style ()->pixelMetric (metric, nullptr, parentWidget);
		}
		return static_cast<QLayout*> (parentObj)->spacing ();
	}

	// Returns the full height used, margins included, counted from the top of rect. With testOnly
	// no item is touched.
	int FlowLayout::DoLayout (const QRect& rect, bool testOnly) const
	{
		int left = 0;
		int top = 0;
		int right = 0;
		int bottom = 0;
		getContentsMargins (&left, &top, &right, &bottom);

		const auto& effective = rect.adjusted (left, top, -right, -bottom);
		int x = effective.x ();
		int y = effective.y ();
		int lineHeight = 0;

		for (const auto item : ItemList_)
		{
			const auto widget = item->widget ();
			const auto style = widget ? widget->style () : QApplication::style ();

			auto spaceX = horizontalSpacing ();
			if (spaceX == -1)
				spaceX = style->layoutSpacing (QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
			auto spaceY = verticalSpacing ();
			if (spaceY == -1)
				spaceY = style->layoutSpacing (QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);

			const auto& hint = item->sizeHint ();
			// The test on lineHeight keeps the first item of a row in place even if it is wider
			// than the area; otherwise it would wrap without end in sight of any fitting row. For
			// a width of 100 (right edge 99) and items 40 wide with spacing 10, the third would
			// start at 100 and end past the edge, so it wraps.
			if (x + hint.width () > effective.right () && lineHeight > 0)
			{
				x = effective.x ();
				y = y + lineHeight + spaceY;
				lineHeight = 0;
			}

			if (!testOnly)
				item->setGeometry ({ QPoint { x, y }, hint });

			x += hint.width () + spaceX;
			lineHeight = std::max (lineHeight, hint.height ());
		}

		// y already contains the top margin. Three 40x20 items in that width, without margins and
		// with spacing 10, make two rows: 30 + 20 = 50.
		return y + lineHeight - rect.y () + bottom;
	}
}
