/*
 * Holds the chart's settings as QML properties and, apart from them, what rendering produces: the
 * picture and the two extents. Settings are read when the item is polished, so a change shows up
 * in xExtent and yExtent only after the next rendering, not right after the setter. Picture_ and
 * PictureRect_ are shared between threads and belong to PictureLock_; paint () reads no other data
 * member.
 */
#pragma once

#include <memory>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QQuickPaintedItem>
#include "qmlconfig.h"

// A forward declaration is enough for the shared_ptr member, whose deleter is fixed where the plot
// is made.
class QwtPlot;

namespace Velnor::Util
{
	/** A small line chart for QML: series of points drawn as filled curves, with optional
	 * axes, titles and horizontal grid lines.
	 *
	 * The chart is drawn by a QwtPlot widget that is never shown. Widgets live in the GUI
	 * thread only, while the scene graph may paint items in its render thread: the picture
	 * is rendered in the GUI thread when the item is polished, and paint () only draws it.
	 */
	class UTIL_QML_API PlotItem : public QQuickPaintedItem
	{
		Q_OBJECT

		Q_PROPERTY (QList<QPointF> points READ GetPoints WRITE SetPoints NOTIFY pointsChanged)
		Q_PROPERTY (QVariant multipoints READ GetMultipoints WRITE SetMultipoints NOTIFY multipointsChanged)
		Q_PROPERTY (double minXValue READ GetMinXValue WRITE SetMinXValue NOTIFY minXValueChanged)
		Q_PROPERTY (double maxXValue READ GetMaxXValue WRITE SetMaxXValue NOTIFY maxXValueChanged)
		Q_PROPERTY (double minYValue READ GetMinYValue WRITE SetMinYValue NOTIFY minYValueChanged)
		Q_PROPERTY (double maxYValue READ GetMaxYValue WRITE SetMaxYValue NOTIFY maxYValueChanged)
		Q_PROPERTY (bool yGridEnabled READ GetYGridEnabled WRITE SetYGridEnabled NOTIFY yGridChanged)
		Q_PROPERTY (bool yMinorGridEnabled READ GetYMinorGridEnabled WRITE SetYMinorGridEnabled NOTIFY yMinorGridChanged)
		Q_PROPERTY (double alpha READ GetAlpha WRITE SetAlpha NOTIFY alphaChanged)
		Q_PROPERTY (QColor color READ GetColor WRITE SetColor NOTIFY colorChanged)
		Q_PROPERTY (bool leftAxisEnabled READ GetLeftAxisEnabled WRITE SetLeftAxisEnabled NOTIFY leftAxisEnabledChanged)
		Q_PROPERTY (bool bottomAxisEnabled READ GetBottomAxisEnabled WRITE SetBottomAxisEnabled NOTIFY bottomAxisEnabledChanged)
		Q_PROPERTY (QString leftAxisTitle READ GetLeftAxisTitle WRITE SetLeftAxisTitle NOTIFY leftAxisTitleChanged)
		Q_PROPERTY (QString bottomAxisTitle READ GetBottomAxisTitle WRITE SetBottomAxisTitle NOTIFY bottomAxisTitleChanged)
		Q_PROPERTY (QString plotTitle READ GetPlotTitle WRITE SetPlotTitle NOTIFY plotTitleChanged)
		Q_PROPERTY (QColor background READ GetBackground WRITE SetBackground NOTIFY backgroundChanged)
		Q_PROPERTY (QColor textColor READ GetTextColor WRITE SetTextColor NOTIFY textColorChanged)
		Q_PROPERTY (QColor gridLinesColor READ GetGridLinesColor WRITE SetGridLinesColor NOTIFY gridLinesColorChanged)
		Q_PROPERTY (int xExtent READ GetXExtent NOTIFY extentsChanged)
		Q_PROPERTY (int yExtent READ GetYExtent NOTIFY extentsChanged)
	public:
		// One curve of the multipoints property, given in QML as a map with the keys color and
		// points.
		struct ColoredSeries
		{
			QColor SeriesColor_;
			QList<QPointF> SeriesPoints_;
		};
	private:
		// Drawn in Color_ when Multipoints_ is empty; otherwise ignored.
		QList<QPointF> Points_;
		QList<ColoredSeries> Multipoints_;

		// A range counts only if its maximum is above its minimum, so the equal defaults mean no
		// fixed range.
		double MinXValue_ = -1;
		double MaxXValue_ = -1;
		double MinYValue_ = -1;
		double MaxYValue_ = -1;

		bool YGridEnabled_ = false;
		// Has no effect unless YGridEnabled_ is set too.
		bool YMinorGridEnabled_ = false;

		// Opacity of the fill under the curves, from 0 to 1; the lines keep their own.
		double Alpha_ = 0.3;
		QColor Color_ { "#FF4B10" };

		bool LeftAxisEnabled_ = false;
		bool BottomAxisEnabled_ = false;
		QString LeftAxisTitle_;
		QString BottomAxisTitle_;
		QString PlotTitle_;

		// BackgroundColor_ and TextColor_ start invalid, which leaves the plot's palette as it is.
		QColor BackgroundColor_;
		QColor TextColor_;
		QColor GridLinesColor_;

		// Pixels taken by the left axis, and by the bottom axis plus the plot title; set by
		// RenderPicture ().
		int XExtent_ = 0;
		int YExtent_ = 0;

		// Null until the first rendering that has an area, then kept.
		std::shared_ptr<QwtPlot> Plot_;

		// The picture rendered in the GUI thread, read by paint ().
		mutable QMutex PictureLock_;
		QImage Picture_;
		// The item rectangle the picture was made for; its top left corner is where paint ()
		// draws.
		QRect PictureRect_;
		// Starts true so that the first polish renders. It is not guarded by the lock, so paint ()
		// must not use it.
		bool PictureDirty_ = true;
	public:
		explicit PlotItem (QQuickItem *parent = nullptr);
		~PlotItem () override;

		QList<QPointF> GetPoints () const;
		void SetPoints (const QList<QPointF>& points);

		QVariant GetMultipoints () const;
		// Takes a list of maps; entries that don't convert are logged and left out.
		void SetMultipoints (const QVariant& variant);

		double GetMinXValue () const;
		void SetMinXValue (double value);
		double GetMaxXValue () const;
		void SetMaxXValue (double value);
		double GetMinYValue () const;
		void SetMinYValue (double value);
		double GetMaxYValue () const;
		void SetMaxYValue (double value);

		bool GetYGridEnabled () const;
		void SetYGridEnabled (bool enabled);
		bool GetYMinorGridEnabled () const;
		void SetYMinorGridEnabled (bool enabled);

		double GetAlpha () const;
		void SetAlpha (double alpha);

		QColor GetColor () const;
		void SetColor (const QColor& color);

		bool GetLeftAxisEnabled () const;
		void SetLeftAxisEnabled (bool enabled);
		bool GetBottomAxisEnabled () const;
		void SetBottomAxisEnabled (bool enabled);

		QString GetLeftAxisTitle () const;
		void SetLeftAxisTitle (const QString& title);
		QString GetBottomAxisTitle () const;
		void SetBottomAxisTitle (const QString& title);

		QString GetPlotTitle () const;
		void SetPlotTitle (const QString& title);

		QColor GetBackground () const;
		void SetBackground (const QColor& color);
		QColor GetTextColor () const;
		void SetTextColor (const QColor& color);
		QColor GetGridLinesColor () const;
		void SetGridLinesColor (const QColor& color);

		int GetXExtent () const;
		int GetYExtent () const;

		/** Renders the chart into an image of the item's size; GUI thread only. */
		QImage RenderPicture ();

		void paint (QPainter *painter) override;
	protected:
		void updatePolish () override;
		void geometryChanged (const QRectF& newGeometry, const QRectF& oldGeometry) override;
		void itemChange (ItemChange change, const ItemChangeData& data) override;
	private:
		template<typename T>
		void SetNewValue (T val, T& ourVal, void (PlotItem::*notifier) ());

		// Call it after a change to whatever RenderPicture () reads.
		void ScheduleRepaint ();

		// Both extents are read from the plot's present state, so it must be replotted first.
		int CalcXExtent (QwtPlot& plot) const;
		int CalcYExtent (QwtPlot& plot) const;
	signals:
		void pointsChanged ();
		void multipointsChanged ();
		void minXValueChanged ();
		void maxXValueChanged ();
		void minYValueChanged ();
		void maxYValueChanged ();
		void yGridChanged ();
		void yMinorGridChanged ();
		void alphaChanged ();
		void colorChanged ();
		void leftAxisEnabledChanged ();
		void bottomAxisEnabledChanged ();
		void leftAxisTitleChanged ();
		void bottomAxisTitleChanged ();
		void plotTitleChanged ();
		void backgroundChanged ();
		void textColorChanged ();
		void gridLinesColorChanged ();
		// One signal for both extents, emitted during rendering when either differs from its last
		// value.
		void extentsChanged ();
	};
}
