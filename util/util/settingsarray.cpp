/*
 * Finds which numbered entries of a QSettings array are present and returns their sorted indices,
 * using the stored size only as an upper bound.
 */
#include "settingsarray.h"
#include <algorithm>
#include <QSettings>
#include <QtDebug>
#include "signature.h"

namespace Velnor::Util
{
	QList<int> GetStoredArrayIndices (QSettings& settings, const QString& array)
	{
		settings.beginGroup (array);
		const auto& sizeValue = settings.value ("size");
		bool sizeOk = false;
		const auto size = sizeValue.toString ().trimmed ().toInt (&sizeOk);
		const bool bounded = sizeOk && size >= 0;

		QList<int> result;
		for (const auto& group : settings.childGroups ())
		{
			bool ok = false;
			const auto number = group.toInt (&ok);
			// Groups are numbered from 1 and indices from 0, so group "3" gives 2. Comparing with
			// the printed number refuses spellings such as "03".
			if (ok && number >= 1 && group == QString::number (number) && (!bounded || number <= size))
				result << number - 1;
		}
		settings.endGroup ();

		// The group names come in text order, where "10" stands before "2".
		std::sort (result.begin (), result.end ());

		if (!bounded && (sizeValue.isValid () || !result.isEmpty ()))
			qWarning () << VELNOR_FUNC_INFO
					<< "the count of"
					<< (settings.group ().isEmpty () ? array : settings.group () + '/' + array)
					<< "in"
					<< settings.fileName ()
					<< "is not a count:"
					<< sizeValue.toString ()
					<< "; reading the"
					<< result.size ()
					<< "entries present";
		return result;
	}
}
