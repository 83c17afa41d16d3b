/*
 * Lets the user set one gain per band and draws the gains as a curve over frequency. The band
 * widgets hold the values; a change in one of them rebuilds the plot from all of them. Choosing a
 * preset only emits a signal, and its receiver supplies the new gains through SetGains.
 */
#include "eqconfiguratordialog.h"
#include <QtDebug>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_engine.h>
#include <qwt_spline.h>
#include <qwt_curve_fitter.h>
#include "eqbandwidget.h"

namespace Velnor::SORNEL::Corrin
{
	EqConfiguratorDialog::EqConfiguratorDialog (const QList<BandInfo>& bands,
			const QList<double>& gains,
			const QStringList& presets,
			QWidget *parent)
	: QDialog { parent }
	, Plot_ { new QwtPlot { this } }
	, Curve_ { new QwtPlotCurve { QString {} } }
	{
		Ui_.setupUi (this);
		Ui_.Preset_->addItems (presets);
		// Filling the box may select its first entry, so the selection is cleared. Nobody outside
		// can be connected to presetRequested yet, so no preset is loaded by this.
		Ui_.Preset_->setCurrentIndex (-1);

		for (const auto& band : bands)
		{
			const auto widget = new EqBandWidget { band };
			Ui_.BandsLayout_->addWidget (widget);
			BandWidgets_ << widget;
			connect (widget,
					&EqBandWidget::valueChanged,
					this,
					&EqConfiguratorDialog::rebuildPlot);
		}

		// Inserted before the layout's last item, which stays last.
		Ui_.DialogLayout_->insertWidget (Ui_.DialogLayout_->count () - 1, Plot_);

		Plot_->setAxisTitle (QwtPlot::xBottom, tr ("Frequency, Hz"));
		// On a base 2 logarithmic scale, bands that each double the frequency, such as 59, 119 and
		// 237, are evenly spaced.
		Plot_->setAxisScaleEngine (QwtPlot::xBottom, new QwtLogScaleEngine { 2 });
		Plot_->setAxisAutoScale (QwtPlot::yLeft, false);
		Plot_->setAxisScale (QwtPlot::yLeft, -24, 12);
		Plot_->setAxisTitle (QwtPlot::yLeft, tr ("Gain, dB"));

		Curve_->setRenderHint (QwtPlotItem::RenderAntialiased);
		Curve_->setCurveAttribute (QwtPlotCurve::Fitted);
		const auto fitter = new QwtSplineCurveFitter;
		fitter->setFitMode (QwtSplineCurveFitter::Spline);
		// The curve takes ownership of the fitter, and the plot deletes its attached items.
		Curve_->setCurveFitter (fitter);
		Curve_->attach (Plot_);

		const auto grid = new QwtPlotGrid;
		grid->enableXMin (true);
		grid->setMajorPen (QPen { Qt::gray, 1, Qt::DashLine });
		grid->setMinorPen (QPen { Qt::gray, 1, Qt::DashLine });
		grid->attach (Plot_);

		// Comes last, as it needs the band widgets and draws the curve.
		SetGains (gains);
	}

	void EqConfiguratorDialog::SetGains (const QList<double>& gains)
	{
		if (gains.size () != BandWidgets_.size ())
		{
			qWarning () << Q_FUNC_INFO
					<< "gains count"
					<< gains.size ()
					<< "doesn't equal to bands count"
					<< BandWidgets_.size ();
			return;
		}

		// SetGain does not emit valueChanged, so ten gains cost one rebuild after the loop and not
		// ten.
		for (int i = 0; i < gains.size (); ++i)
			BandWidgets_.at (i)->SetGain (gains.at (i));
		rebuildPlot ();
	}

	QList<double> EqConfiguratorDialog::GetGains () const
	{
		QList<double> result;
		for (const auto widget : BandWidgets_)
			result << widget->GetGain ();
		return result;
	}

	void EqConfiguratorDialog::rebuildPlot ()
	{
		QVector<double> xs;
		QVector<double> ys;
		for (const auto widget : BandWidgets_)
		{
			xs << widget->GetFrequency ();
			ys << widget->GetGain ();
		}

		// Taking the ends of the list as the axis limits relies on the bands being in ascending
		// order.
		if (!xs.isEmpty ())
			Plot_->setAxisScale (QwtPlot::xBottom, xs.front (), xs.back ());
		Curve_->setSamples (xs, ys);
		Plot_->replot ();
		emit plotRebuilt ();
	}

	// Connected by setupUi through its name; the double underscore comes from the object name
	// "Preset_". The dialog passes itself so that the receiver can answer with SetGains.
	void EqConfiguratorDialog::on_Preset__currentIndexChanged (const QString& text)
	{
		emit presetRequested (this, text);
	}
}
