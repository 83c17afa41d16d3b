#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <util/util/settingsstorefile.h>
#include <gst/gst.h>
#include <interfaces/sornel/ifilterelement.h>
#include "../eqconfigurator.h"
#include "../plugin.h"

namespace Velnor::SORNEL::Corrin::Test
{
	const QByteArray EffectId = "org.Velnor.SORNEL.Corrin.10Band";

	inline std::unique_ptr<QSettings> OpenStore ()
	{
		return Util::OpenSettingsStore (QCoreApplication::organizationName (), EqConfigurator::GetStoreName ());
	}

	/** The "Gain" entries of the stored array, in order; empty when none is stored. */
	inline QList<double> StoredGains ()
	{
		const auto store = OpenStore ();
		store->beginGroup (QString::fromLatin1 (EffectId));
		const auto size = store->value ("Gains/size").toInt ();
		QList<double> result;
		for (int i = 1; i <= size; ++i)
			result << store->value (QString ("Gains/%1/Gain").arg (i)).toDouble ();
		return result;
	}

	inline void StoreGains (const QList<double>& gains)
	{
		const auto store = OpenStore ();
		store->remove ({});
		store->beginGroup (QString::fromLatin1 (EffectId));
		store->beginWriteArray ("Gains", gains.size ());
		for (int i = 0; i < gains.size (); ++i)
		{
			store->setArrayIndex (i);
			store->setValue ("Gain", gains.at (i));
		}
		store->endArray ();
		store->endGroup ();
	}

	inline QList<double> Flat (double gain, int count = 10)
	{
		QList<double> result;
		for (int i = 0; i < count; ++i)
			result << gain;
		return result;
	}

	/** An effect made by the plug-in's factory whose element no pipeline takes. */
	struct Made
	{
		std::unique_ptr<IFilterElement> Element_;

		explicit Made (IFilterElement *element)
		: Element_ { element }
		{
		}

		~Made ()
		{
			if (!Element_)
				return;
			const auto gst = Element_->PipelineElement ();
			Element_.reset ();
			gst_object_ref_sink (gst);
			gst_object_unref (gst);
		}

		IEqualizer* Eq () const
		{
			return dynamic_cast<IEqualizer*> (Element_.get ());
		}
	};

	inline Made MakeEffect (const Plugin& plugin)
	{
		const auto& effects = plugin.GetEffects ();
		if (effects.size () != 1)
			return Made { nullptr };
		return Made { effects.front ().EffectFactory_ ("ignored", nullptr) };
	}
}
