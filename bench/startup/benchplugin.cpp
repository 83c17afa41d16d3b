// The small plug-in the start-up benchmark loads thirty times: identity only, built with the
// id and name of each copy.
#include <QIcon>
#include <QObject>
#include <interfaces/apilevel.h>
#include <interfaces/iinfo.h>

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Bench
{
	class Plugin : public QObject
				 , public IInfo
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Bench")
		Q_INTERFACES (Velnor::IInfo)

		ICoreProxy_ptr Proxy_;
	public:
		void Init (ICoreProxy_ptr proxy) override
		{
			Proxy_ = proxy;
		}

		void SecondInit () override
		{
		}

		void Release () override
		{
			Proxy_.reset ();
		}

		QByteArray GetUniqueID () const override
		{
			return BENCH_PLUGIN_ID;
		}

		QString GetName () const override
		{
			return BENCH_PLUGIN_NAME;
		}

		QString GetInfo () const override
		{
			return QString { "Info of " } + BENCH_PLUGIN_NAME;
		}

		QIcon GetIcon () const override
		{
			return {};
		}
	};
}

#include "benchplugin.moc"
