/*
 * Registers the type under the name a streamed QVariant carries, then its stream operators.
 */
#include "stringsettype.h"
#include <QDataStream>
#include <QMetaType>
#include <QSet>
#include <QString>

namespace Velnor::Util
{
	void RegisterStringSetType ()
	{
		qRegisterMetaType<QSet<QString>> ("QSet<QString>");
		qRegisterMetaTypeStreamOperators<QSet<QString>> ("QSet<QString>");
	}
}
