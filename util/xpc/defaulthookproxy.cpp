/*
 * Keeps what plug-ins do to one hook emission in plain members; nothing here acts on them, so the
 * emitter has to read them afterwards.
 */
#include "defaulthookproxy.h"

namespace Velnor::Util
{
	DefaultHookProxy::DefaultHookProxy (QMap<QByteArray, QVariant> values)
	: Values_ { std::move (values) }
	{
	}

	void DefaultHookProxy::CancelDefault ()
	{
		Cancelled_ = true;
	}

	bool DefaultHookProxy::IsCancelled () const
	{
		return Cancelled_;
	}

	const QVariant& DefaultHookProxy::GetReturnValue () const
	{
		return ReturnValue_;
	}

	void DefaultHookProxy::SetReturnValue (const QVariant& value)
	{
		ReturnValue_ = value;
	}

	QVariant DefaultHookProxy::GetValue (const QByteArray& name) const
	{
		// An unknown name gives an invalid QVariant and adds no entry.
		return Values_.value (name);
	}

	void DefaultHookProxy::SetValue (const QByteArray& name, const QVariant& value)
	{
		Values_ [name] = value;
	}
}
