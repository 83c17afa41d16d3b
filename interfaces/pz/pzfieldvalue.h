#pragma once

#include <boost/variant.hpp>
#include <QMetaType>
#include <QRegExp>
#include <QtGlobal>

namespace Velnor
{
	/** A rule's condition on a boolean field.
	 */
	struct PZBoolFieldValue
	{
		bool Value_ = false;
	};

	/** A rule's condition on an integer field: the field compared to a
	 * boundary.
	 */
	struct PZIntFieldValue
	{
		qint64 Boundary_ = 0;

		enum Operation
		{
			OGreater = 0x01,
			OLess = 0x02,
			OEqual = 0x04
		};
		int Ops_ = 0;
	};

	/** A rule's condition on a string field.
	 */
	struct PZStringFieldValue
	{
		QRegExp Rx_;
		bool Flag_ = false;
	};

	/** The condition a rule puts on one field of an event.
	 */
	using PZFieldValue = boost::variant<PZBoolFieldValue, PZIntFieldValue, PZStringFieldValue>;
}

Q_DECLARE_METATYPE (Velnor::PZFieldValue)
