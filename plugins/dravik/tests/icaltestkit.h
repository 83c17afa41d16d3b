#pragma once

#include <functional>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <plugins/dravik/storage/todoitem.h>

namespace Velnor
{
	class ITagsManager;
}

namespace Velnor::Dravik::Test
{
	/** "yyyy-MM-dd HH:mm:ss" and "local" for a local time, "timespec" and the Qt::TimeSpec number otherwise,
	 * "null" for none.
	 */
	QString DescribeTime (const QDateTime& dt);

	/** id | title | comment | tag names | created | due | percentage.
	 */
	QString DescribeItem (const TodoItem& item, const ITagsManager& tags);
	QStringList DescribeItems (const QList<TodoItem_ptr>& items, const ITagsManager& tags);

	/** Writes the data as the whole file and returns its path. */
	QString WriteFile (const QString& path, const QByteArray& data);

	/** The whole file, empty when it cannot be read. */
	QByteArray ReadFile (const QString& path);

	/** Answers the next file dialog with the path (accepting it, also over an
	 * existing file), or cancels it when the path is empty; then calls then.
	 */
	QPointer<QTimer> AnswerFileDialog (const QString& path, std::function<void ()> then = {});

	/** Runs the iCalendar child with the variable TZ set to the zone and
	 * keeps its standard output; false when it failed.
	 */
	bool RunICalChild (const QString& zone, const QStringList& args, QByteArray& out);
}
