#include "substcommand.h"

namespace Velnor::Tolvek::Orvelle
{
	QString Subst (IProxyObject*, ICLEntry*, const QString& text)
	{
		const QString sep = text.count ('\n') < 2 ? " " : "\n";
		const auto& pattern = text.section (sep, 1, 1);
		const auto& replacement = text.section (sep, 2, 2);
		auto message = text.section (sep, 3);
		return message.replace (pattern, replacement, Qt::CaseSensitive);
	}
}
