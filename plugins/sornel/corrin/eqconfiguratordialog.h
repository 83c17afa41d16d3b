#pragma once

#include <QDialog>
#include "iequalizer.h"
#include "ui_eqconfiguratordialog.h"

class QwtPlot;
class QwtPlotCurve;

namespace Velnor::SORNEL::Corrin
{
	class EqBandWidget;

	/** The bands' gains with a preset chooser and a plot of the response. */
	class EqConfiguratorDialog : public QDialog
	{
		Q_OBJECT

		Ui::EqConfiguratorDialog Ui_;
		QwtPlot * const Plot_;
		QwtPlotCurve * const Curve_;
		QList<EqBandWidget*> BandWidgets_;
	public:
		EqConfiguratorDialog (const QList<BandInfo>& bands,
				const QList<double>& gains,
				const QStringList& presets,
				QWidget *parent = nullptr);

		/** Shows the gains, one per band; a list of another count is refused with a warning. */
		void SetGains (const QList<double>&);
		QList<double> GetGains () const;
	public slots:
		void rebuildPlot ();
	private slots:
		void on_Preset__currentIndexChanged (const QString&);
	signals:
		void presetRequested (EqConfiguratorDialog*, const QString&);
		/** After the plot got new samples. */
		void plotRebuilt ();
	};
}
