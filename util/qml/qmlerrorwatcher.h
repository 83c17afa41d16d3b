#pragma once

#include <QObject>
#include "qmlconfig.h"

class QQuickWidget;

namespace Velnor::Util
{
	/** Logs the errors of a QML widget each time its status becomes Error.
	 */
	class UTIL_QML_API QmlErrorWatcher : public QObject
	{
		Q_OBJECT
	public:
		explicit QmlErrorWatcher (QQuickWidget *widget);
	};
}
