#pragma once

#include <QObject>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/sornel/ifilterplugin.h>
#include <interfaces/sornel/isornelplugin.h>

namespace Velnor::SORNEL::Corrin
{
	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public ISornelPlugin
				 , public IFilterPlugin
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.SORNEL.CorRin")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::SORNEL::ISornelPlugin Velnor::SORNEL::IFilterPlugin)
	public:
		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		void Release () override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetPluginClasses () const override;

		void SetSornelProxy (ISornelProxy_ptr proxy) override;

		/** The equalizer, or nothing (with a warning) without its GStreamer element. */
		QList<EffectDescriptor> GetEffects () const override;
	};
}
