#pragma once

#include <string>
#include <vector>
#include <QByteArray>

namespace Velnor::Dravik::ICal
{
	/** One content line: the bytes before its first colon and those after it.
	 */
	struct Field
	{
		std::string Name_;
		std::string Value_;
	};

	/** A BEGIN/END block with its fields in file order.
	 */
	struct Item
	{
		std::string Name_;
		std::vector<Field> Fields_;
	};

	/** The fields before the first block and the blocks read.
	 */
	struct Calendar
	{
		std::vector<Field> Fields_;
		std::vector<Item> Items_;
	};

	/** Joins folded lines: every CR LF followed by a space or a TAB goes,
	 * with that one space or TAB.
	 */
	QByteArray Unfold (const QByteArray& data);

	/** Reads unfolded data from the start up to the first place the grammar
	 * does not match; the blocks completed before it are kept.
	 */
	Calendar ParseCalendar (const QByteArray& data);
}
