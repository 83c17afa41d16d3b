#pragma once

#include <memory>
#include <QObject>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <interfaces/iquarkcomponentprovider.h>

namespace Velnor::Lumbrick
{
	class QuarkProxy;
	class XmlSettingsManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IHaveSettings
				 , public IQuarkComponentProvider
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Lumbrick")
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveSettings Velnor::IQuarkComponentProvider)

		std::unique_ptr<XmlSettingsManager> Settings_;
		XmlSettingsDialog_ptr XmlSettingsDialog_;
		// Lives as long as the root object, past every plug-in's Release, but not until the
		// process ends: its code goes with this module, unloaded right after the root objects
		// are destroyed. A quark still shown then finds its context property null.
		std::unique_ptr<QuarkProxy> QuarkProxy_;
		QuarkComponent_ptr Quark_;
	public:
		Plugin ();
		~Plugin () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		QuarkComponents_t GetComponents () const override;
	};
}
