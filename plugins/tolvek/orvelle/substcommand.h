#pragma once

#include <QString>

namespace Velnor::Tolvek
{
	class ICLEntry;
	class IProxyObject;
}

namespace Velnor::Tolvek::Orvelle
{
	/** The message of "/subst pattern replacement message" with the replacement made. */
	QString Subst (IProxyObject*, ICLEntry*, const QString& text);
}
