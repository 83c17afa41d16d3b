#pragma once

#include <QObject>
#include <interfaces/iinfo.h>

namespace Velnor::Faltrane
{
	/** The crash handler: a fatal fault on any thread starts the crash-report
	 * program beside the executable and ends the process once it is closed.
	 */
	class Plugin : public QObject
				 , public IInfo
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Faltrane")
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
