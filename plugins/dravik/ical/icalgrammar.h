#pragma once

#include <optional>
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

	/** Why reading stopped before the end of the calendar, and where.
	 */
	struct Stop
	{
		enum class Reason
		{
			Empty,
			NoCalendar,
			LineEnd,
			NoColon,
			NoName,
			NoBlockName,
			Nested,
			WrongEnd,
			Unclosed,
			StrayEnd,
			OutsideBlock
		} Reason_;

		// An offset on the line at fault.
		int Offset_ = 0;
		// The name of the block that failed, if one did.
		std::string Block_;
		// The name the line at fault gives: of a nested block, or of a wrong END.
		std::string Found_;
		// The offset of the block that failed, if one did.
		int BlockOffset_ = -1;
	};

	/** The fields before the first block, the blocks read, and why reading
	 * stopped short of the calendar's end, if it did.
	 */
	struct Calendar
	{
		std::vector<Field> Fields_;
		std::vector<Item> Items_;
		std::optional<Stop> Stop_;
	};

	/** Joins folded lines: every CR LF followed by a space or a TAB goes,
	 * with that one space or TAB. The offsets in the result at which a fold
	 * went are added to folds, if given.
	 */
	QByteArray Unfold (const QByteArray& data, std::vector<int> *folds = nullptr);

	/** Reads unfolded data from the start up to the first place the grammar
	 * does not match; the blocks completed before it are kept. "END:VCALENDAR"
	 * and what follows it are not read; the data may also end after a block.
	 */
	Calendar ParseCalendar (const QByteArray& data);
}
