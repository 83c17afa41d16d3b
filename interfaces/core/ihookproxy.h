#pragma once

#include <memory>
#include <QByteArray>
#include <QMetaType>
#include <QVariant>

namespace Velnor
{
	/** The object carried through one hook emission: cancel flag, return
	 * value and named values shared between the emitter and the plug-ins.
	 *
	 * Hook signals and slots must spell their first parameter as
	 * Velnor::IHookProxy_ptr, namespace-qualified.
	 */
	class IHookProxy
	{
	public:
		virtual ~IHookProxy () {}

		virtual void CancelDefault () = 0;

		virtual const QVariant& GetReturnValue () const = 0;
		virtual void SetReturnValue (const QVariant& value) = 0;

		virtual QVariant GetValue (const QByteArray& name) const = 0;
		virtual void SetValue (const QByteArray& name, const QVariant& value) = 0;
	};

	using IHookProxy_ptr = std::shared_ptr<IHookProxy>;
}

Q_DECLARE_METATYPE (Velnor::IHookProxy_ptr)
