#pragma once

#include <Qt>

namespace Velnor
{
namespace DataSources
{
	/** Header data roles that describe the columns of a model shown by a data view.
	 */
	enum DataSourceRole
	{
		/** int, a DataFieldType: the editor kind of the column.
		 */
		FieldTypeRole = Qt::UserRole + 1,

		/** QVariantList of QVariantMap with "ID", "Name" and "Icon": the options of an
		 * Enum column.
		 */
		FieldValuesRole,

		/** bool: the column is not edited when an existing row is modified.
		 */
		FieldFlagRole,

		/** The value the editor of a new row starts with.
		 */
		FieldDefaultRole,

		/** QVariantList of two ints, the lowest and the highest value an Integer column
		 * takes: the row editor refuses others with a message.
		 */
		FieldRangeRole,

		/** QString, on column 0: the title of the row editor, naming what a row is.
		 */
		RowEditorTitleRole
	};

	/** The editor of a column in a data view's row editor.
	 */
	enum DataFieldType : int
	{
		None,
		String,
		Url,
		LocalPath,
		Integer,
		Enum,
		Color,
		Font
	};
}
}
