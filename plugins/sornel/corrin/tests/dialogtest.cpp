#include <QtTest>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>
#include <tests/support/messagerecorder.h>
#include <tests/support/modalanswerer.h>
#include "../eqbandwidget.h"
#include "../eqconfiguratordialog.h"
#include "corrintest.h"

using namespace Velnor;
using namespace Velnor::SORNEL;
using namespace Velnor::SORNEL::Corrin;
using namespace Velnor::SORNEL::Corrin::Test;
using Velnor::TestSupport::AnswerNextModal;
using Velnor::TestSupport::WarningRecorder;

namespace
{
	QList<EqBandWidget*> BandWidgets (QWidget *dialog)
	{
		QList<EqBandWidget*> result;
		const auto layout = dialog->findChild<QHBoxLayout*> ("BandsLayout_");
		for (int i = 0; layout && i < layout->count (); ++i)
			if (const auto band = qobject_cast<EqBandWidget*> (layout->itemAt (i)->widget ()))
				result << band;
		return result;
	}

	QList<double> Shown (QWidget *dialog)
	{
		QList<double> result;
		for (const auto band : BandWidgets (dialog))
			result << band->findChild<QDoubleSpinBox*> ("GainBox_")->value ();
		return result;
	}

	void Press (QWidget *dialog, QDialogButtonBox::StandardButton which)
	{
		dialog->findChild<QDialogButtonBox*> ("ButtonBox_")->button (which)->click ();
	}

	QList<BandInfo> TenBands ()
	{
		QList<BandInfo> result;
		for (const auto freq : { 29, 59, 119, 237, 474, 947, 1889, 3770, 7523, 15011 })
			result << BandInfo { static_cast<double> (freq) };
		return result;
	}

	/** An equalizer that keeps what it is told; its presets set every band to their number. */
	class RecordingEqualizer : public QObject
							 , public IEqualizer
	{
	public:
		QList<double> Gains_ = Flat (0);
		QStringList PresetsLoaded_;
		QList<QList<double>> GainsSet_;

		QByteArray GetEffectId () const override
		{
			return EffectId;
		}

		QList<BandInfo> GetFrequencies () const override
		{
			return TenBands ();
		}

		QStringList GetPresets () const override
		{
			return { "1", "2" };
		}

		void SetPreset (const QString& preset) override
		{
			PresetsLoaded_ << preset;
			Gains_ = Flat (preset.toDouble ());
		}

		QList<double> GetGains () const override
		{
			return Gains_;
		}

		void SetGains (const QList<double>& gains) override
		{
			GainsSet_ << gains;
			Gains_ = gains;
		}
	};
}

/** The equalizer's dialog and its stored gains, driven as a user would. */
class DialogTest : public QObject
{
	Q_OBJECT

	Plugin Plugin_;
private slots:
	void initTestCase ()
	{
		gst_init (nullptr, nullptr);
	}

	void cleanup ()
	{
		OpenStore ()->clear ();
	}

	void firstUseShowsZeroAndStoresOnOk ()
	{
		const auto effect = MakeEffect (Plugin_);
		QList<double> shown;
		QString title;
		AnswerNextModal ([&] (QWidget *dialog)
				{
					shown = Shown (dialog);
					title = dialog->windowTitle ();
					Press (dialog, QDialogButtonBox::Ok);
				});
		effect.Element_->GetConfigurator ()->OpenDialog ();
		QCOMPARE (title, QString { "Equalizer configuration" });
		QCOMPARE (shown, Flat (0));
		QCOMPARE (StoredGains (), Flat (0));

		const auto store = OpenStore ();
		QCOMPARE (store->childGroups (), QStringList { EffectId });
		QCOMPARE (store->value (EffectId + "/Gains/size").toInt (), 10);
		QVERIFY (store->contains (EffectId + "/Gains/1/Gain"));
		QVERIFY (store->contains (EffectId + "/Gains/10/Gain"));
		QVERIFY (!store->contains (EffectId + "/Gains/0/Gain"));
	}

	void okAfterMovingASliderToTheTop ()
	{
		const QList<double> stored { -1, -2, -3, -4, -5, -6, -7, -8, -9, -10 };
		StoreGains (stored);
		const auto effect = MakeEffect (Plugin_);
		double freq = 0;
		AnswerNextModal ([&] (QWidget *dialog)
				{
					const auto band = BandWidgets (dialog).value (6);
					freq = band->GetFrequency ();
					const auto slider = band->findChild<QSlider*> ("GainSlider_");
					slider->setFocus ();
					QTest::keyClick (slider, Qt::Key_End);
					Press (dialog, QDialogButtonBox::Ok);
				});
		effect.Element_->GetConfigurator ()->OpenDialog ();
		QCOMPARE (freq, 1889.);

		auto expected = stored;
		expected [6] = 12.0;
		QCOMPARE (StoredGains (), expected);
		QCOMPARE (StoredGains ().at (6), 12.0);
		gdouble band6 = 0;
		g_object_get (effect.Element_->PipelineElement (), "band6", &band6, nullptr);
		QCOMPARE (band6, 12.0);
		QCOMPARE (effect.Eq ()->GetGains (), expected);
	}

	void cancelAfterAPresetRestoresTheStoredGains ()
	{
		const QList<double> stored { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
		StoreGains (stored);
		const auto effect = MakeEffect (Plugin_);
		QList<double> whilePreset;
		QList<double> shownWhilePreset;
		AnswerNextModal ([&] (QWidget *dialog)
				{
					const auto box = dialog->findChild<QComboBox*> ("Preset_");
					box->setCurrentIndex (box->findText ("ballad"));
					whilePreset = effect.Eq ()->GetGains ();
					shownWhilePreset = Shown (dialog);
					Press (dialog, QDialogButtonBox::Cancel);
				});
		effect.Element_->GetConfigurator ()->OpenDialog ();

		const QList<double> ballad { 4, 3.75, 2.5, 0, -4, -6, -3, 0, 2.5, 9 };
		QCOMPARE (whilePreset, ballad);
		QCOMPARE (shownWhilePreset, ballad);
		QCOMPARE (effect.Eq ()->GetGains (), stored);
		QCOMPARE (StoredGains (), stored);
	}

	void presetsOfTheEqualizerAreOffered ()
	{
		const auto effect = MakeEffect (Plugin_);
		QStringList offered;
		int index = 0;
		AnswerNextModal ([&] (QWidget *dialog)
				{
					const auto box = dialog->findChild<QComboBox*> ("Preset_");
					for (int i = 0; i < box->count (); ++i)
						offered << box->itemText (i);
					index = box->currentIndex ();
					Press (dialog, QDialogButtonBox::Cancel);
				});
		effect.Element_->GetConfigurator ()->OpenDialog ();
		QCOMPARE (offered, effect.Eq ()->GetPresets ());
		QCOMPARE (index, -1);
	}

	void storedArrayOfAnotherCount ()
	{
		StoreGains ({ 5, 5, 5 });
		WarningRecorder warnings;
		RecordingEqualizer eq;
		EqConfigurator configurator { &eq };
		QList<double> shown;
		AnswerNextModal ([&] (QWidget *dialog)
				{
					shown = Shown (dialog);
					Press (dialog, QDialogButtonBox::Cancel);
				});
		configurator.OpenDialog ();
		QCOMPARE (shown, Flat (0));
		const auto& logs = warnings.Containing ("doesn't equal to bands count");
		QCOMPARE (logs.size (), 1);
		QVERIFY2 (logs.front ().contains ("gains count 3 doesn't equal to bands count 10"), qPrintable (logs.front ()));
	}

	void emptyPresetRequestsNothing ()
	{
		RecordingEqualizer eq;
		eq.Gains_ = Flat (7);
		EqConfigurator configurator { &eq };
		EqConfiguratorDialog dialog { TenBands (), Flat (-1), {}, nullptr };
		configurator.handlePresetRequested (&dialog, {});
		QVERIFY (eq.PresetsLoaded_.isEmpty ());
		QCOMPARE (dialog.GetGains (), Flat (-1));

		configurator.handlePresetRequested (&dialog, "2");
		QCOMPARE (eq.PresetsLoaded_, QStringList { "2" });
		QCOMPARE (dialog.GetGains (), Flat (2));
	}

	void presetChoiceGoesThroughTheConfigurator ()
	{
		RecordingEqualizer eq;
		EqConfigurator configurator { &eq };
		AnswerNextModal ([&] (QWidget *dialog)
				{
					const auto box = dialog->findChild<QComboBox*> ("Preset_");
					box->setCurrentIndex (1);
					box->setCurrentIndex (-1);
					Press (dialog, QDialogButtonBox::Ok);
				});
		configurator.OpenDialog ();
		QCOMPARE (eq.PresetsLoaded_, QStringList { "2" });
		// OK keeps what the preset gave, set once at the end.
		QCOMPARE (eq.GainsSet_.last (), Flat (2));
		QCOMPARE (StoredGains (), Flat (2));
	}

	void setGainsRebuildsThePlotOnce ()
	{
		EqConfiguratorDialog dialog { TenBands (), Flat (0), {}, nullptr };
		QSignalSpy rebuilt { &dialog, &EqConfiguratorDialog::plotRebuilt };
		dialog.SetGains ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
		QCOMPARE (rebuilt.count (), 1);
		QCOMPARE (dialog.GetGains (), (QList<double> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));

		rebuilt.clear ();
		BandWidgets (&dialog).at (3)->findChild<QSlider*> ("GainSlider_")->setValue (-50);
		QCOMPARE (rebuilt.count (), 1);
		QCOMPARE (dialog.GetGains ().at (3), -5.);

		rebuilt.clear ();
		WarningRecorder warnings;
		dialog.SetGains (Flat (3, 9));
		QCOMPARE (rebuilt.count (), 0);
		QCOMPARE (warnings.Containing ("gains count 9 doesn't equal to bands count 10").size (), 1);
		QCOMPARE (dialog.GetGains ().at (0), 1.);
	}

	void plotFollowsTheBands ()
	{
		EqConfiguratorDialog dialog { TenBands (), { -24, -12, 0, 1, 2, 3, 4, 5, 6, 12 }, {}, nullptr };
		const auto plot = dialog.findChild<QwtPlot*> ();
		QVERIFY (plot);
		const auto& x = plot->axisScaleDiv (QwtPlot::xBottom);
		QCOMPARE (x.lowerBound (), 29.);
		QCOMPARE (x.upperBound (), 15011.);
		const auto& y = plot->axisScaleDiv (QwtPlot::yLeft);
		QCOMPARE (y.lowerBound (), -24.);
		QCOMPARE (y.upperBound (), 12.);
		QCOMPARE (plot->axisTitle (QwtPlot::xBottom).text (), QString { "Frequency, Hz" });
		QCOMPARE (plot->axisTitle (QwtPlot::yLeft).text (), QString { "Gain, dB" });
		QCOMPARE (dialog.size (), QSize (848, 287));
	}

	void typedGainMovesTheSlider_data ()
	{
		QTest::addColumn<QString> ("typed");
		QTest::addColumn<int> ("slider");
		QTest::newRow ("-7.25 rounds away from zero") << "-7.25" << -73;
		QTest::newRow ("7.25 rounds away from zero") << "7.25" << 73;
		QTest::newRow ("-0.04 rounds to zero") << "-0.04" << 0;
		QTest::newRow ("bottom") << "-24" << -240;
		QTest::newRow ("top") << "12" << 120;
	}

	void typedGainMovesTheSlider ()
	{
		QFETCH (QString, typed);
		QFETCH (int, slider);

		EqBandWidget band { { 1889 } };
		const auto box = band.findChild<QDoubleSpinBox*> ("GainBox_");
		const auto edit = box->findChild<QLineEdit*> ();
		edit->selectAll ();
		QTest::keyClicks (edit, typed);
		QTest::keyClick (edit, Qt::Key_Enter);
		QCOMPARE (band.findChild<QSlider*> ("GainSlider_")->value (), slider);
		QCOMPARE (band.GetGain (), typed.toDouble ());
	}

	void sliderPositionShowsTenths_data ()
	{
		QTest::addColumn<int> ("position");
		QTest::addColumn<double> ("gain");
		QTest::newRow ("5") << 5 << 0.5;
		QTest::newRow ("-73") << -73 << -7.3;
		QTest::newRow ("top") << 120 << 12.;
		QTest::newRow ("bottom") << -240 << -24.;
	}

	void sliderPositionShowsTenths ()
	{
		QFETCH (int, position);
		QFETCH (double, gain);

		EqBandWidget band { { 29 } };
		QSignalSpy changed { &band, &EqBandWidget::valueChanged };
		band.findChild<QSlider*> ("GainSlider_")->setValue (position);
		QCOMPARE (band.GetGain (), gain);
		QCOMPARE (changed.count (), 1);
		QCOMPARE (band.findChild<QSlider*> ("GainSlider_")->value (), position);
	}

	void bandWidgetForm ()
	{
		EqBandWidget band { { 7523.9 } };
		QCOMPARE (band.GetFrequency (), 7523.);
		const auto freq = band.findChild<QSpinBox*> ("FreqBox_");
		QVERIFY (freq->isReadOnly ());
		QCOMPARE (freq->suffix (), QString { " Hz" });
		const auto box = band.findChild<QDoubleSpinBox*> ("GainBox_");
		QCOMPARE (box->minimum (), -24.);
		QCOMPARE (box->maximum (), 12.);
		QCOMPARE (box->suffix (), QString { " dB" });

		QSignalSpy changed { &band, &EqBandWidget::valueChanged };
		band.SetGain (-7.25);
		QCOMPARE (changed.count (), 0);
		QCOMPARE (band.findChild<QSlider*> ("GainSlider_")->value (), -73);
		QCOMPARE (band.GetGain (), -7.25);
	}
};

QTEST_MAIN (DialogTest)
#include "dialogtest.moc"
