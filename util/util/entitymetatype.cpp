#include "entitymetatype.h"
#include <QDataStream>
#include <QMetaType>
#include <interfaces/structures.h>

namespace Velnor::Util
{
	void RegisterEntityMetaType ()
	{
		static const bool registered = []
		{
			qRegisterMetaType<Entity> ("Velnor::Entity");
			qRegisterMetaType<Entity> ("Entity");
			qRegisterMetaTypeStreamOperators<Entity> ("Velnor::Entity");
			// Lets QVariant compare entities by value, as Entity's own equality does.
			QMetaType::registerEqualsComparator<Entity> ();
			return true;
		} ();
		Q_UNUSED (registered)
	}
}
