#pragma once

#include <QObject>
#include <interfaces/sornel/ifilterelement.h>
#include "iequalizer.h"

namespace Velnor::SORNEL::Corrin
{
	class EqConfigurator;

	/** The ten-band equalizer in the player's pipeline. Its element goes to the pipeline
	 * it is put into; the effect does not release it.
	 */
	class Eq10BandEffect : public QObject
						 , public IFilterElement
						 , public IEqualizer
	{
		Q_OBJECT

		const QByteArray EffectId_;
		GstElement * const Equalizer_;
		EqConfigurator * const Configurator_;
	public:
		static constexpr auto ElementFactory = "equalizer-10bands";

		/** Whether GStreamer has the element's factory. */
		static bool IsAvailable ();

		/** Restores the stored gains of the effect ID. */
		explicit Eq10BandEffect (const QByteArray& effectId);

		QByteArray EffectId () const override;
		QByteArray InstanceId () const override;
		IFilterConfigurator* GetConfigurator () const override;
		GstElement* PipelineElement () const override;

		QByteArray GetEffectId () const override;
		QList<BandInfo> GetFrequencies () const override;
		QStringList GetPresets () const override;
		void SetPreset (const QString&) override;
		QList<double> GetGains () const override;
		/** Sets all bands, or none (with a warning) for a list of another count. */
		void SetGains (const QList<double>&) override;
	};
}
