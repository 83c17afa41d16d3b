/*
 * Turns property changes into a rendered chart image. A setter that goes through SetNewValue ()
 * stores the value, emits its signal and calls ScheduleRepaint (), which marks the picture dirty
 * and asks for a polish; updatePolish () then calls RenderPicture () and stores the image under
 * PictureLock_, and paint () draws it under the same lock. Several such changes before one polish
 * therefore cost one rendering. RenderPicture () keeps its QwtPlot between calls, but attaches
 * fresh curves and grid lines each time, and also updates the extents.
 */
#include "plotitem.h"
#include <cmath>
#include <optional>
#include <QPainter>
#include <QThread>
#include <QtDebug>
#include <util/util/signature.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_renderer.h>
#include <qwt_scale_draw.h>
#include <qwt_text_label.h>

namespace Velnor::Util
{
	namespace
	{
		// QML hands a point list inside a map as a list of point variants.
		std::optional<QList<QPointF>> ToPoints (const QVariant& variant)
		{
			// An exact type match needs no conversion; this is what GetMultipoints () puts into
			// its maps.
			if (variant.userType () == qMetaTypeId<QList<QPointF>> ())
				return variant.value<QList<QPointF>> ();
			if (variant.userType () != QMetaType::QVariantList)
			{
				if (!variant.canConvert<QList<QPointF>> ())
					return {};
				return variant.value<QList<QPointF>> ();
			}

			QList<QPointF> result;
			for (const auto& item : variant.toList ())
			{
				// One item of another type rejects the whole list, rather than dropping a point
				// from the curve. An empty list passes and gives an empty series.
				if (item.userType () != QMetaType::QPointF)
					return {};
				result << item.toPointF ();
			}
			return result;
		}
	}

	PlotItem::PlotItem (QQuickItem *parent)
	: QQuickPaintedItem { parent }
	{
		setFlag (ItemHasContents, true);
	}

	PlotItem::~PlotItem () = default;

	// T is deduced from both the value and the member, so they must have the same type. The member
	// is written before the signal goes out, so a slot that reads the property sees the new value.
	template<typename T>
	void PlotItem::SetNewValue (T val, T& ourVal, void (PlotItem::*notifier) ())
	{
		if (val == ourVal)
			return;

		ourVal = val;
		emit (this->*notifier) ();
		ScheduleRepaint ();
	}

	QList<QPointF> PlotItem::GetPoints () const
	{
		return Points_;
	}

	void PlotItem::SetPoints (const QList<QPointF>& points)
	{
		// The sizes are compared first because std::equal reads as many elements from Points_ as
		// the new list has. Coordinates count as equal within 1e-12, so 0.5 and 0.5 + 1e-13 cause
		// no signal and no rendering.
		const auto same = points.size () == Points_.size () &&
				std::equal (points.begin (), points.end (), Points_.begin (),
						[] (const QPointF& left, const QPointF& right)
						{
							return std::abs (left.x () - right.x ()) <= 1e-12 &&
									std::abs (left.y () - right.y ()) <= 1e-12;
						});
		if (same)
			return;

		Points_ = points;
		emit pointsChanged ();
		ScheduleRepaint ();
	}

	QVariant PlotItem::GetMultipoints () const
	{
		QVariantList result;
		for (const auto& series : Multipoints_)
			result << QVariantMap
				{
					{ "color", QVariant::fromValue (series.SeriesColor_) },
					{ "points", QVariant::fromValue (series.SeriesPoints_) }
				};
		return result;
	}

	void PlotItem::SetMultipoints (const QVariant& variant)
	{
		// The old series go even if the new value has none that is valid; with an empty list the
		// chart falls back to Points_. There is no comparison here, so each assignment notifies.
		Multipoints_.clear ();

		for (const auto& item : variant.toList ())
		{
			const auto& map = item.toMap ();
			const auto& color = map ["color"];
			const auto& points = ToPoints (map ["points"]);
			// A bad entry is skipped alone: of three maps with one invalid, the other two are
			// drawn.
			if (!color.canConvert<QString> () || !points)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "invalid map"
						<< map;
				qWarning () << VELNOR_FUNC_INFO
						<< "ignoring this point";
				continue;
			}

			Multipoints_.push_back ({ QColor { color.toString () }, *points });
		}

		emit multipointsChanged ();
		ScheduleRepaint ();
	}

	double PlotItem::GetMinXValue () const
	{
		return MinXValue_;
	}

	void PlotItem::SetMinXValue (double val)
	{
		SetNewValue (val, MinXValue_, &PlotItem::minXValueChanged);
	}

	double PlotItem::GetMaxXValue () const
	{
		return MaxXValue_;
	}

	void PlotItem::SetMaxXValue (double val)
	{
		SetNewValue (val, MaxXValue_, &PlotItem::maxXValueChanged);
	}

	double PlotItem::GetMinYValue () const
	{
		return MinYValue_;
	}

	void PlotItem::SetMinYValue (double val)
	{
		SetNewValue (val, MinYValue_, &PlotItem::minYValueChanged);
	}

	double PlotItem::GetMaxYValue () const
	{
		return MaxYValue_;
	}

	void PlotItem::SetMaxYValue (double val)
	{
		SetNewValue (val, MaxYValue_, &PlotItem::maxYValueChanged);
	}

	bool PlotItem::GetYGridEnabled () const
	{
		return YGridEnabled_;
	}

	void PlotItem::SetYGridEnabled (bool val)
	{
		SetNewValue (val, YGridEnabled_, &PlotItem::yGridChanged);
	}

	bool PlotItem::GetYMinorGridEnabled () const
	{
		return YMinorGridEnabled_;
	}

	void PlotItem::SetYMinorGridEnabled (bool val)
	{
		SetNewValue (val, YMinorGridEnabled_, &PlotItem::yMinorGridChanged);
	}

	double PlotItem::GetAlpha () const
	{
		return Alpha_;
	}

	void PlotItem::SetAlpha (double a)
	{
		Alpha_ = a;
		emit alphaChanged ();
	}

	QColor PlotItem::GetColor () const
	{
		return Color_;
	}

	void PlotItem::SetColor (const QColor& color)
	{
		SetNewValue (color, Color_, &PlotItem::colorChanged);
	}

	bool PlotItem::GetLeftAxisEnabled () const
	{
		return LeftAxisEnabled_;
	}

	void PlotItem::SetLeftAxisEnabled (bool enabled)
	{
		SetNewValue (enabled, LeftAxisEnabled_, &PlotItem::leftAxisEnabledChanged);
	}

	bool PlotItem::GetBottomAxisEnabled () const
	{
		return BottomAxisEnabled_;
	}

	void PlotItem::SetBottomAxisEnabled (bool enabled)
	{
		SetNewValue (enabled, BottomAxisEnabled_, &PlotItem::bottomAxisEnabledChanged);
	}

	QString PlotItem::GetLeftAxisTitle () const
	{
		return LeftAxisTitle_;
	}

	void PlotItem::SetLeftAxisTitle (const QString& title)
	{
		SetNewValue (title, LeftAxisTitle_, &PlotItem::leftAxisTitleChanged);
	}

	QString PlotItem::GetBottomAxisTitle () const
	{
		return BottomAxisTitle_;
	}

	void PlotItem::SetBottomAxisTitle (const QString& title)
	{
		SetNewValue (title, BottomAxisTitle_, &PlotItem::bottomAxisTitleChanged);
	}

	QString PlotItem::GetPlotTitle () const
	{
		return PlotTitle_;
	}

	void PlotItem::SetPlotTitle (const QString& title)
	{
		SetNewValue (title, PlotTitle_, &PlotItem::plotTitleChanged);
	}

	QColor PlotItem::GetBackground () const
	{
		return BackgroundColor_;
	}

	void PlotItem::SetBackground (const QColor& bg)
	{
		SetNewValue (bg, BackgroundColor_, &PlotItem::backgroundChanged);
	}

	QColor PlotItem::GetTextColor () const
	{
		return TextColor_;
	}

	void PlotItem::SetTextColor (const QColor& color)
	{
		SetNewValue (color, TextColor_, &PlotItem::textColorChanged);
	}

	QColor PlotItem::GetGridLinesColor () const
	{
		return GridLinesColor_;
	}

	void PlotItem::SetGridLinesColor (const QColor& color)
	{
		SetNewValue (color, GridLinesColor_, &PlotItem::gridLinesColorChanged);
	}

	int PlotItem::GetXExtent () const
	{
		return XExtent_;
	}

	int PlotItem::GetYExtent () const
	{
		return YExtent_;
	}

	void PlotItem::ScheduleRepaint ()
	{
		// polish () leads to a new picture and update () to a new paint; the flag lets
		// updatePolish () tell a real change from other polish requests.
		PictureDirty_ = true;
		polish ();
		update ();
	}

	void PlotItem::updatePolish ()
	{
		QQuickPaintedItem::updatePolish ();
		if (!PictureDirty_)
			return;

		// Cleared before rendering: a slot on extentsChanged may set a property, and clearing
		// afterwards would lose that request.
		PictureDirty_ = false;
		const auto& picture = RenderPicture ();

		// The lock is taken after the slow rendering, so paint () waits for the assignment only,
		// and slots on extentsChanged run without it.
		QMutexLocker locker { &PictureLock_ };
		Picture_ = picture;
		PictureRect_ = contentsBoundingRect ().toRect ();
	}

	void PlotItem::geometryChanged (const QRectF& newGeometry, const QRectF& oldGeometry)
	{
		QQuickPaintedItem::geometryChanged (newGeometry, oldGeometry);
		if (newGeometry.size () != oldGeometry.size ())
			ScheduleRepaint ();
	}

	void PlotItem::itemChange (ItemChange change, const ItemChangeData& data)
	{
		QQuickPaintedItem::itemChange (change, data);
		if (change == ItemSceneChange && data.window)
			ScheduleRepaint ();
	}

	void PlotItem::paint (QPainter *painter)
	{
		QMutexLocker locker { &PictureLock_ };
		if (!Picture_.isNull ())
			painter->drawImage (PictureRect_.topLeft (), Picture_);
	}

	QImage PlotItem::RenderPicture ()
	{
		// QWidget code may run in the GUI thread only, so a call elsewhere yields a null image,
		// which paint () skips.
		if (QThread::currentThread () != thread ())
		{
			qWarning () << VELNOR_FUNC_INFO << "called outside the item's thread";
			return {};
		}

		const auto& rect = contentsBoundingRect ().toRect ();
		if (rect.isEmpty ())
			return {};

		// Made on the first rendering with a non-empty size, then reused. Frames and rounding are
		// turned off so that the image holds the chart alone.
		if (!Plot_)
		{
			Plot_ = std::make_shared<QwtPlot> ();
			Plot_->setFrameShape (QFrame::NoFrame);
			Plot_->setFrameShadow (QFrame::Plain);
			Plot_->setLineWidth (0);
			Plot_->setMidLineWidth (0);
			if (const auto canvas = qobject_cast<QwtPlotCanvas*> (Plot_->canvas ()))
				canvas->setBorderRadius (0);
		}

		auto& plot = *Plot_;
		plot.enableAxis (QwtPlot::yLeft, LeftAxisEnabled_);
		plot.enableAxis (QwtPlot::xBottom, BottomAxisEnabled_);
		plot.setAxisTitle (QwtPlot::yLeft, LeftAxisTitle_);
		plot.setAxisTitle (QwtPlot::xBottom, BottomAxisTitle_);

		if (plot.size () != rect.size ())
			plot.resize (rect.size ());

		// An unset colour is an invalid QColor and leaves the palette role as it is.
		auto setPaletteColor = [&plot] (const QColor& color, QPalette::ColorRole role)
		{
			if (!color.isValid ())
				return;

			auto pal = plot.palette ();
			pal.setBrush (QPalette::All, role, { color });
			plot.setPalette (pal);
		};
		setPaletteColor (BackgroundColor_, QPalette::Window);
		setPaletteColor (TextColor_, QPalette::WindowText);
		setPaletteColor (TextColor_, QPalette::Text);

		if (!PlotTitle_.isEmpty ())
			plot.setTitle (QwtText { PlotTitle_ });

		// Both bounds start at -1, so the fixed scale applies only once a real range is set, such
		// as 0 to 100.
		if (MaxYValue_ > MinYValue_)
		{
			plot.setAxisAutoScale (QwtPlot::yLeft, false);
			plot.setAxisScale (QwtPlot::yLeft, MinYValue_, MaxYValue_);
		}
		plot.setAutoFillBackground (false);
		plot.setCanvasBackground (Qt::transparent);

		// Declared at function level since the plot holds attached items by pointer: grid and
		// curves must live through render (), and their destructors detach them from the kept
		// plot.
		std::unique_ptr<QwtPlotGrid> grid;
		if (YGridEnabled_)
		{
			grid = std::make_unique<QwtPlotGrid> ();
			grid->enableYMin (YMinorGridEnabled_);
			grid->enableX (false);
			grid->setMajorPen (QPen (GridLinesColor_, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
			grid->setMinorPen (QPen (GridLinesColor_, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
			grid->attach (&plot);
		}

		auto items = Multipoints_;
		if (items.isEmpty ())
			items.push_back ({ Color_, Points_ });

		// Without a set range the axis covers the indexes of the first series: 50 points give 0 to
		// 49. An empty first series leaves the scale alone.
		if (MinXValue_ < MaxXValue_)
			plot.setAxisScale (QwtPlot::xBottom, MinXValue_, MaxXValue_);
		else if (const auto ptsCount = items.first ().SeriesPoints_.size ())
			plot.setAxisScale (QwtPlot::xBottom, 0, ptsCount - 1);

		std::vector<std::unique_ptr<QwtPlotCurve>> curves;
		for (const auto& item : items)
		{
			curves.emplace_back (std::make_unique<QwtPlotCurve> ());
			const auto curve = curves.back ().get ();

			// The line keeps the series colour; the area between curve and baseline gets the same
			// colour with Alpha_ as its opacity.
			curve->setPen (QPen { item.SeriesColor_ });
			auto transpColor = item.SeriesColor_;
			transpColor.setAlphaF (Alpha_);
			curve->setBrush (transpColor);

			curve->setRenderHint (QwtPlotItem::RenderAntialiased);
			curve->attach (&plot);
			curve->setSamples (item.SeriesPoints_.toVector ());
		}

		plot.replot ();

		QImage picture { rect.size (), QImage::Format_ARGB32_Premultiplied };
		// A new QImage has undefined pixels, so it must be cleared before drawing over it.
		picture.fill (Qt::transparent);
		{
			QPainter painter { &picture };
			QwtPlotRenderer {}.render (&plot, &painter, QRectF { QPointF {}, rect.size () });
		}

		// Measured after replot (), as the width of the tick labels depends on the current scale.
		const auto xExtent = CalcXExtent (plot);
		const auto yExtent = CalcYExtent (plot);
		if (xExtent != XExtent_ || yExtent != YExtent_)
		{
			XExtent_ = xExtent;
			YExtent_ = yExtent;
			emit extentsChanged ();
		}

		return picture;
	}

	int PlotItem::CalcXExtent (QwtPlot& plot) const
	{
		if (!plot.axisEnabled (QwtPlot::yLeft))
			return 0;
		return static_cast<int> (plot.axisScaleDraw (QwtPlot::yLeft)->extent (plot.axisFont (QwtPlot::yLeft)));
	}

	int PlotItem::CalcYExtent (QwtPlot& plot) const
	{
		// The bottom axis and the title both take height, so they add up: 20 and 18 give 38.
		int result = 0;
		if (plot.axisEnabled (QwtPlot::xBottom))
			result += static_cast<int> (plot.axisScaleDraw (QwtPlot::xBottom)->extent (plot.axisFont (QwtPlot::xBottom)));
		if (!PlotTitle_.isEmpty ())
			result += plot.titleLabel ()->sizeHint ().height ();
		return result;
	}
}
