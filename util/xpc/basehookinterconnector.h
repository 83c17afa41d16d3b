#pragma once

#include <QList>
#include <QObject>
#include "xpcconfig.h"

namespace Velnor::Util
{
	/** Relays hook signals of hookables to the same-signature slots of
	 * plug-ins.
	 *
	 * A derived class declares, as its own signals, the hook signals it
	 * relays. A hook signal's first parameter must be spelled
	 * Velnor::IHookProxy_ptr.
	 */
	class UTIL_XPC_API BaseHookInterconnector : public QObject
	{
		Q_OBJECT
	protected:
		QList<QObject*> Plugins_;
	public:
		explicit BaseHookInterconnector (QObject *parent = nullptr);
		~BaseHookInterconnector () override;

		/** Remembers the plug-in and connects every hook signal of this relay
		 * to the plug-in's method of the same signature, if it has one.
		 */
		virtual void AddPlugin (QObject *plugin);

		/** Connects every hook signal of the object to this relay's signal of
		 * the same signature.
		 */
		void RegisterHookable (QObject *hookable);
	};
}
