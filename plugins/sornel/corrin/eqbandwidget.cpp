/*
 * Keeps a slider and a spin box in step and reports gain changes through valueChanged. The box
 * holds the exact gain, and the slider follows it in whole tenths. Two connections are stored so
 * that they can be cut for a moment and made again.
 */
#include "eqbandwidget.h"
#include <cmath>

namespace Velnor::SORNEL::Corrin
{
	EqBandWidget::EqBandWidget (const BandInfo& band, QWidget *parent)
	: QWidget { parent }
	{
		Ui_.setupUi (this);
		Ui_.FreqBox_->setSuffix (" " + tr ("Hz"));
		Ui_.FreqBox_->setValue (static_cast<int> (band.Freq_));

		connect (Ui_.GainBox_,
				qOverload<double> (&QDoubleSpinBox::valueChanged),
				this,
				&EqBandWidget::setGainSliderValue);
		ConnectSliderToBox ();
		ConnectRelay ();
	}

	void EqBandWidget::SetGain (double gain)
	{
		// Only the relay is cut, so the slider still follows the box.
		disconnect (Relay_);
		Ui_.GainBox_->setValue (gain);
		ConnectRelay ();
	}

	double EqBandWidget::GetGain () const
	{
		return Ui_.GainBox_->value ();
	}

	double EqBandWidget::GetFrequency () const
	{
		return Ui_.FreqBox_->value ();
	}

	void EqBandWidget::setGainSliderValue (double value)
	{
		// Otherwise the rounded slider value would return to the box: 1.26 sets the slider to 13,
		// which would turn the box to 1.3.
		disconnect (SliderToBox_);
		Ui_.GainSlider_->setValue (static_cast<int> (std::round (value * 10)));
		ConnectSliderToBox ();
	}

	void EqBandWidget::setGainBoxValue (int value)
	{
		Ui_.GainBox_->setValue (value / 10.);
	}

	void EqBandWidget::ConnectRelay ()
	{
		Relay_ = connect (Ui_.GainBox_,
				qOverload<double> (&QDoubleSpinBox::valueChanged),
				this,
				&EqBandWidget::valueChanged);
	}

	void EqBandWidget::ConnectSliderToBox ()
	{
		SliderToBox_ = connect (Ui_.GainSlider_,
				&QSlider::valueChanged,
				this,
				&EqBandWidget::setGainBoxValue);
	}
}
