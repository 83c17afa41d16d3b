/*
 * Wraps a GStreamer equalizer element and reaches its gains through the properties "band0" to
 * "band9". The constructor creates the element and then the configurator, which asks this object
 * for its ID and bands and hands the stored gains to SetGains. No copy of the gains is kept here:
 * presets and new gains go to the element, and GetGains reads them back from it.
 */
#include "eq10bandeffect.h"
#include <algorithm>
#include <QtDebug>
#include "eqconfigurator.h"

namespace Velnor::SORNEL::Corrin
{
	namespace
	{
		// Frequencies in Hz, in ascending order. The position is the number in the property name:
		// 237 at index 3 belongs to "band3".
		const QList<BandInfo> Bands { { 29 }, { 59 }, { 119 }, { 237 }, { 474 }, { 947 }, { 1889 }, { 3770 }, { 7523 }, { 15011 } };

		QByteArray BandProperty (int band)
		{
			return "band" + QByteArray::number (band);
		}
	}

	bool Eq10BandEffect::IsAvailable ()
	{
		const auto factory = gst_element_factory_find (ElementFactory);
		if (!factory)
			return false;
		// The lookup returned a reference that the caller has to drop.
		gst_object_unref (factory);
		return true;
	}

	Eq10BandEffect::Eq10BandEffect (const QByteArray& effectId)
	: EffectId_ { effectId }
	, Equalizer_ { gst_element_factory_make (ElementFactory, nullptr) }
	, Configurator_ { new EqConfigurator { this } }
	{
		Configurator_->RestoreGains ();
	}

	QByteArray Eq10BandEffect::EffectId () const
	{
		return EffectId_;
	}

	QByteArray Eq10BandEffect::InstanceId () const
	{
		return EffectId_;
	}

	IFilterConfigurator* Eq10BandEffect::GetConfigurator () const
	{
		return Configurator_;
	}

	GstElement* Eq10BandEffect::PipelineElement () const
	{
		return Equalizer_;
	}

	QByteArray Eq10BandEffect::GetEffectId () const
	{
		return EffectId_;
	}

	QList<BandInfo> Eq10BandEffect::GetFrequencies () const
	{
		return Bands;
	}

	QStringList Eq10BandEffect::GetPresets () const
	{
		QStringList result;
		const auto names = gst_preset_get_preset_names (GST_PRESET (Equalizer_));
		if (!names)
			return result;
		// The array ends with a null pointer. The names are copied into the result before the
		// array and its strings are freed.
		for (auto name = names; *name; ++name)
			result << QString::fromUtf8 (*name);
		g_strfreev (names);
		std::sort (result.begin (), result.end ());
		return result;
	}

	void Eq10BandEffect::SetPreset (const QString& preset)
	{
		gst_preset_load_preset (GST_PRESET (Equalizer_), preset.toUtf8 ().constData ());
	}

	QList<double> Eq10BandEffect::GetGains () const
	{
		QList<double> result;
		for (int i = 0; i < Bands.size (); ++i)
		{
			gdouble gain = 0;
			const auto prop = BandProperty (i);
			// A missing property leaves the gain at 0, so the result still has one entry per band.
			if (g_object_class_find_property (G_OBJECT_GET_CLASS (Equalizer_), prop.constData ()))
				g_object_get (Equalizer_, prop.constData (), &gain, nullptr);
			result << gain;
		}
		return result;
	}

	void Eq10BandEffect::SetGains (const QList<double>& gains)
	{
		// A store with, say, 8 gains ends up here, and the element keeps the gains it has.
		if (gains.size () != Bands.size ())
		{
			qWarning () << Q_FUNC_INFO
					<< "unexpected gains count:"
					<< gains;
			return;
		}

		// g_object_set takes variadic arguments without conversion, so the value must be passed as
		// exactly a gdouble.
		for (int i = 0; i < gains.size (); ++i)
			g_object_set (Equalizer_, BandProperty (i).constData (), static_cast<gdouble> (gains.at (i)), nullptr);
	}
}
