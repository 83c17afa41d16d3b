#pragma once

#include <QString>

namespace Velnor::Tolvek
{
	class ICLEntry;
	class IProxyObject;
}

namespace Velnor::Tolvek::Orvelle
{
	/** The longest message /subst makes, in characters. */
	constexpr qint64 MaxSubstLength = 1 << 20;

	/** The message of "/subst pattern replacement message" with the replacement made.
	 *
	 * Throws CommandException, and makes nothing, for an empty pattern and for a
	 * result that would be longer than MaxSubstLength.
	 */
	QString Subst (IProxyObject*, ICLEntry*, const QString& text);
}
