#pragma once

#include <QLayout>
#include <QStyle>
#include "guiconfig.h"

namespace Velnor::Util
{
	/** Places its items left to right and wraps them to a new line at the right edge.
	 *
	 * A negative spacing is taken from the parent: the parent widget's style or the parent
	 * layout's spacing, else the style's spacing between two push buttons.
	 */
	class UTIL_GUI_API FlowLayout : public QLayout
	{
		QList<QLayoutItem*> ItemList_;
		int HSpace_;
		int VSpace_;
	public:
		explicit FlowLayout (QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
		explicit FlowLayout (int margin = -1, int hSpacing = -1, int vSpacing = -1);
		~FlowLayout () override;

		void addItem (QLayoutItem *item) override;
		Qt::Orientations expandingDirections () const override;
		QSize minimumSize () const override;
		void setGeometry (const QRect& rect) override;
		QLayoutItem* itemAt (int index) const override;
		QLayoutItem* takeAt (int index) override;
		int count () const override;
		bool hasHeightForWidth () const override;
		int heightForWidth (int width) const override;
		QSize sizeHint () const override;

		int horizontalSpacing () const;
		int verticalSpacing () const;
	private:
		int SmartSpacing (QStyle::PixelMetric metric) const;
		int DoLayout (const QRect& rect, bool testOnly) const;
	};
}
