#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

namespace Velnor::TestSupport
{
	/** A chat tab of the fake host: a message editor and a log of what the
	 * chat shows, one line each: "> " outgoing, "< " incoming, "* " a service
	 * text or a command's answer.
	 */
	class FakeChatTab : public QWidget
	{
		Q_OBJECT

		QTextEdit *Edit_;
		QPointer<QObject> Entry_;
	public:
		QStringList Shown_;
		/** The entry's actions and the areas each asked for. */
		QList<QPointer<QObject>> Actions_;
		QMap<QObject*, QStringList> Areas_;

		explicit FakeChatTab (QObject *entry);

		QObject* GetEntry () const;

		Q_INVOKABLE QTextEdit* getMsgEdit ();
	};
}
