#pragma once

#include <QIcon>
#include <QtPlugin>

namespace Velnor::Tolvek
{
	/** An account that knows the user's own picture. */
	class IExtSelfInfoAccount
	{
	public:
		virtual ~IExtSelfInfoAccount () {}

		virtual QIcon OwnIcon () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IExtSelfInfoAccount, "org.Morvane.Velnor.Tolvek.IExtSelfInfoAccount/1.0")
