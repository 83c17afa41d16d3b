#pragma once

#include <QObject>
#include <interfaces/iinfo.h>

namespace Velnor::TARNIX
{
	/** Names itself and does nothing else: the desktop integration it stands for has no
	 * counterpart here.
	 */
	class Plugin : public QObject
				 , public IInfo
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.tarnix")
		Q_INTERFACES (Velnor::IInfo)
	public:
		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;
	};
}
