#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QtPlugin>
#include <interfaces/structures.h>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/interfaceids.h>

class QObject;

namespace Velnor
{
	/** Implemented by every plug-in root object.
	 *
	 * The last three operations stand for signals: a plug-in that emits them
	 * declares Qt signals of the same names and signatures.
	 */
	class IInfo
	{
	public:
		/** First initialisation stage; throwing means the plug-in failed.
		 */
		virtual void Init (ICoreProxy_ptr proxy) = 0;

		/** Second stage, after every first stage and the sub-plug-in hand-off.
		 */
		virtual void SecondInit () = 0;

		virtual QByteArray GetUniqueID () const = 0;
		virtual QString GetName () const = 0;
		virtual QString GetInfo () const = 0;

		virtual QStringList GetProvidedFeatures () const
		{
			return {};
		}

		virtual QStringList GetRequiredFeatures () const
		{
			return {};
		}

		virtual QStringList GetOptionalFeatures () const
		{
			return {};
		}

		/** Keeps its place so that the operations after it keep their order.
		 */
		virtual void ReservedHook ()
		{
		}

		/** Lets go of everything before the library is unloaded.
		 */
		virtual void Release () = 0;

		virtual QIcon GetIcon () const = 0;

		virtual ~IInfo () {}

		virtual void couldHandle (const Velnor::Entity&, bool*)
		{
		}

		virtual void gotEntity (const Velnor::Entity&)
		{
		}

		virtual void delegateEntity (const Velnor::Entity&, int*, QObject**)
		{
		}
	};
}

Q_DECLARE_INTERFACE (Velnor::IInfo, VELNOR_IID_IINFO)
