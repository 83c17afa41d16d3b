#pragma once

#include <QDataStream>

namespace Velnor::Util
{
	/** What a look at the bytes ahead of an entity reader found. */
	enum class EntityStreamCheck
	{
		/** The entity can be read without unbounded allocations. */
		Ok,
		/** The stream ends before the entity does. */
		PastEnd,
		/** The bytes do not hold an entity the reader can take safely. */
		Corrupt
	};

	/** Walks the entity ahead in the stream without reading it.
	 *
	 * Every count is checked against the bytes available, nesting is
	 * limited, and value types whose readers cannot be checked are refused.
	 * Refused too, though Qt reads them: pointers, pixmaps without a GUI
	 * application, icons of plug-in engines or naming files to load, easing
	 * curves with a function address from another process, Bezier curves
	 * Qt's reader cannot take, regions other than rectangle lists,
	 * brush and pen styles Qt does not define. The warning names what was
	 * refused. The stream's position is left where it was.
	 */
	EntityStreamCheck CheckEntityStream (QDataStream& in);

	/** Walks the variant ahead in the stream (QVariant's own stream form) without reading
	 * it, by the rules of CheckEntityStream. With a reason given, what was refused is put
	 * there instead of being logged. The stream's position is left where it was.
	 */
	EntityStreamCheck CheckVariantStream (QDataStream& in, QString *reason = nullptr);
}
