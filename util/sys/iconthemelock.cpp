#include "iconthemelock.h"

namespace Velnor::Util
{
	QMutex& GetIconThemeMutex ()
	{
		static QMutex mutex;
		return mutex;
	}
}
