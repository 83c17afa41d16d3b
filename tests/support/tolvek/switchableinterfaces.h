#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>

namespace Velnor::TestSupport
{
	/** A QObject whose optional interfaces can be switched off one by one:
	 * qobject_cast to a switched-off interface gives null.
	 *
	 * Derived classes offer each optional interface with Offer () instead of
	 * naming it in Q_INTERFACES.
	 */
	class SwitchableInterfaces : public QObject
	{
		QHash<QByteArray, void*> Offered_;
		QSet<QByteArray> Off_;
	public:
		using QObject::QObject;

		template<typename T>
		void SetInterfaceEnabled (bool enabled)
		{
			SetInterfaceEnabled (qobject_interface_iid<T*> (), enabled);
		}

		void SetInterfaceEnabled (const QByteArray& iid, bool enabled);
		bool IsInterfaceEnabled (const QByteArray& iid) const;

		void* qt_metacast (const char *name) override;
	protected:
		template<typename T>
		void Offer (T *iface, bool enabled = true)
		{
			const QByteArray iid { qobject_interface_iid<T*> () };
			Offered_ [iid] = iface;
			SetInterfaceEnabled (iid, enabled);
		}
	};
}
