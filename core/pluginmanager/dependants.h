#pragma once

#include <QObjectList>
#include <QSet>

namespace Velnor::Dependants
{
	/** The plug-ins among plugins that would drop out of the order without
	 * object, the object itself left out.
	 */
	QSet<QObject*> Find (const QObjectList& plugins, QObject *object);

	/** Asks the user whether the dependants may be disabled as well; true
	 * when there are none.
	 */
	bool ConfirmDisabling (const QSet<QObject*>& dependants);
}
