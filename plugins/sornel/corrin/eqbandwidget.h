#pragma once

#include <QWidget>
#include "iequalizer.h"
#include "ui_eqbandwidget.h"

namespace Velnor::SORNEL::Corrin
{
	/** One band: a slider and a box for its gain (the slider in tenths of a dB) and its
	 * frequency.
	 */
	class EqBandWidget : public QWidget
	{
		Q_OBJECT

		Ui::EqBandWidget Ui_;
		QMetaObject::Connection SliderToBox_;
		QMetaObject::Connection Relay_;
	public:
		explicit EqBandWidget (const BandInfo& band, QWidget *parent = nullptr);

		/** Sets the gain without emitting valueChanged. */
		void SetGain (double);
		double GetGain () const;
		double GetFrequency () const;
	public slots:
		void setGainSliderValue (double);
		void setGainBoxValue (int);
	private:
		void ConnectRelay ();
		void ConnectSliderToBox ();
	signals:
		void valueChanged (double);
	};
}
