#pragma once

#include <QTest>
#include <QWidget>

namespace Velnor::TestSupport
{
	/** With VELNOR_LOOK_SECONDS set, shows the widget for that long, so that a person
	 * (or a screenshot under a real display) can look at it; otherwise does nothing.
	 */
	inline void LookAt (QWidget *widget)
	{
		const auto seconds = qEnvironmentVariableIntValue ("VELNOR_LOOK_SECONDS");
		if (seconds <= 0)
			return;
		widget->show ();
		widget->raise ();
		QTest::qWait (seconds * 1000);
	}
}
