#pragma once

#include <QFile>
#include "sysconfig.h"

namespace Velnor::Util
{
	/** A file that is closed and removed from disk when the guard is destroyed.
	 */
	class UTIL_SYS_API FileRemoveGuard : public QFile
	{
	public:
		explicit FileRemoveGuard (const QString& path);
		~FileRemoveGuard () override;
	};
}
