#pragma once

#include <QMetaObject>
#include <QTextEdit>

namespace Velnor::Tolvek
{
	/** The message editor of a chat tab, asked through the tab's invokable
	 * "QTextEdit* getMsgEdit ()"; null when the tab gives none.
	 */
	inline QTextEdit* GetMsgEdit (QObject *chatTab)
	{
		QTextEdit *edit = nullptr;
		if (chatTab)
			QMetaObject::invokeMethod (chatTab, "getMsgEdit", Q_RETURN_ARG (QTextEdit*, edit));
		return edit;
	}
}
