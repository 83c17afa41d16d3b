#pragma once

#include <QMap>
#include <interfaces/core/ihookproxy.h>
#include "xpcconfig.h"

namespace Velnor::Util
{
	/** The hook proxy of one emission: the emitter creates it, the plug-ins
	 * may cancel the default action, set a return value or change values.
	 */
	class UTIL_XPC_API DefaultHookProxy : public IHookProxy
	{
		bool Cancelled_ = false;
		QVariant ReturnValue_;
		QMap<QByteArray, QVariant> Values_;
	public:
		explicit DefaultHookProxy (QMap<QByteArray, QVariant> values = {});

		void CancelDefault () override;
		bool IsCancelled () const;

		const QVariant& GetReturnValue () const override;
		void SetReturnValue (const QVariant& value) override;

		QVariant GetValue (const QByteArray& name) const override;
		void SetValue (const QByteArray& name, const QVariant& value) override;
	};

	using DefaultHookProxy_ptr = std::shared_ptr<DefaultHookProxy>;
}
