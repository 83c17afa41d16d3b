#include "plugin.h"
#include <QIcon>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <util/util/translator.h>
#include "eq10bandeffect.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::SORNEL::Corrin
{
	void Plugin::Init (ICoreProxy_ptr)
	{
		Util::InstallTranslator ("sornel_corrin");
	}

	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.SORNEL.Corrin";
	}

	void Plugin::Release ()
	{
	}

	QString Plugin::GetName () const
	{
		return "SORNEL CorRin";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Configurable equalizer effect for SORNEL.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_SORNEL_FILTERSPROVIDER };
	}

	void Plugin::SetSornelProxy (ISornelProxy_ptr)
	{
	}

	QList<EffectDescriptor> Plugin::GetEffects () const
	{
		if (!Eq10BandEffect::IsAvailable ())
		{
			qWarning () << Q_FUNC_INFO
					<< "no GStreamer element factory"
					<< Eq10BandEffect::ElementFactory
					<< "; the equalizer is not offered";
			return {};
		}

		const auto& effectId = GetUniqueID () + ".10Band";
		return
		{
			{
				effectId,
				tr ("10-band equalizer"),
				{},
				true,
				[effectId] (const QByteArray&, IPath*) -> IFilterElement*
				{
					return new Eq10BandEffect { effectId };
				}
			}
		};
	}
}
