/*
 * Hooks the widget's status signal and, on Error, logs a heading followed by one tab-indented line
 * for each error.
 */
#include "qmlerrorwatcher.h"
#include <QQmlError>
#include <QQuickWidget>
#include <QtDebug>
#include <util/sll/slotclosure.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	QmlErrorWatcher::QmlErrorWatcher (QQuickWidget *widget)
	: QObject { widget }
	{
		// Taken outside the lambda, so that the log names this constructor.
		const auto signature = VELNOR_FUNC_INFO;
		new SlotClosure<NoDeletePolicy>
		{
			[widget, signature]
			{
				if (widget->status () != QQuickWidget::Error)
					return;

				qWarning () << signature
						<< "view errors:";
				for (const auto& error : widget->errors ())
					qWarning ().noquote () << '\t' + error.toString ();
			},
			widget,
			SIGNAL (statusChanged (QQuickWidget::Status)),
			widget
		};
	}
}
