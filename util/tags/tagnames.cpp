/*
 * Splits typed text into tag names and joins names back: " a; ;b" gives "a", "" and "b".
 */
#include "tagnames.h"

namespace Velnor::Util
{
	QStringList SplitTagNames (const QString& text)
	{
		QStringList result;
		for (const auto& part : text.split (';', Qt::SkipEmptyParts))
			result << part.trimmed ();
		return result;
	}

	QString JoinTagNames (const QStringList& names)
	{
		return names.join ("; ");
	}
}
