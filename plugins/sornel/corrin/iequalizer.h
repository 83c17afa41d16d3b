#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace Velnor::SORNEL::Corrin
{
	/** One equalizer band. */
	struct BandInfo
	{
		/** Centre frequency, Hz. */
		double Freq_;
		/** Unused. */
		double Width_ = 0;
	};

	/** An equalizer whose band gains can be read, set and stored. Reached by dynamic_cast. */
	class IEqualizer
	{
	public:
		virtual ~IEqualizer () = default;

		/** The ID under which the gains are stored. */
		virtual QByteArray GetEffectId () const = 0;
		/** The bands, lowest first. */
		virtual QList<BandInfo> GetFrequencies () const = 0;
		virtual QStringList GetPresets () const = 0;
		virtual void SetPreset (const QString&) = 0;
		/** The gain of each band, dB. */
		virtual QList<double> GetGains () const = 0;
		virtual void SetGains (const QList<double>&) = 0;
	};
}
