/*
 * Answers qobject_cast from a table of offered interfaces and a set of disabled ones.
 */
#include "switchableinterfaces.h"

namespace Velnor::TestSupport
{
	void SwitchableInterfaces::SetInterfaceEnabled (const QByteArray& iid, bool enabled)
	{
		if (enabled)
			Off_.remove (iid);
		else
			Off_.insert (iid);
	}

	bool SwitchableInterfaces::IsInterfaceEnabled (const QByteArray& iid) const
	{
		return Offered_.contains (iid) && !Off_.contains (iid);
	}

	void* SwitchableInterfaces::qt_metacast (const char *name)
	{
		if (name)
		{
			const QByteArray iid { name };
			const auto pos = Offered_.constFind (iid);
			// A disabled interface returns null at once; asking QObject is left for names never
			// offered.
			if (pos != Offered_.constEnd ())
				return Off_.contains (iid) ? nullptr : *pos;
		}
		return QObject::qt_metacast (name);
	}
}
