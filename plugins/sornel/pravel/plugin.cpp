/*
 * Presents the HTTP streaming effect to the media player: the plug-in class marks it as a filter
 * provider, and GetEffects returns one descriptor whose factory builds an HttpStreamFilter for the
 * given instance and path.
 */
#include "plugin.h"
#include <QIcon>
#include <interfaces/apilevel.h>
#include <util/util/translator.h>
#include "httpstreamfilter.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::SORNEL::Pravel
{
	void Plugin::Init (ICoreProxy_ptr)
	{
		Util::InstallTranslator ("sornel_pravel");
	}

	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.SORNEL.Pravel";
	}

	void Plugin::Release ()
	{
	}

	QString Plugin::GetName () const
	{
		return "SORNEL Pravel";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Adds support for streaming music played in SORNEL via HTTP.");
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
		// The factory captures its own copy of this id, as it is called after GetEffects has
		// returned.
		const auto& effectId = GetUniqueID () + ".Filter";
		return
		{
			{
				effectId,
				tr ("HTTP streaming"),
				{},
				false,
				[effectId] (const QByteArray& instanceId, IPath *path) -> IFilterElement*
				{
					return new HttpStreamFilter { effectId, instanceId, path };
				}
			}
		};
	}
}
