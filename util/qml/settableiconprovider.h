#pragma once

#include <QHash>
#include "widthiconprovider.h"

namespace Velnor::Util
{
	/** Icons set by the program under paths of its choice.
	 *
	 * It has no lock: set icons in the thread that serves the requests.
	 */
	class UTIL_QML_API SettableIconProvider : public WidthIconProvider
	{
		QHash<QStringList, QIcon> IconsByPath_;
	public:
		void SetIcon (const QStringList& path, const QIcon& icon);
		void ClearIcon (const QStringList& path);

		QIcon GetIcon (const QStringList& path) override;
	};
}
