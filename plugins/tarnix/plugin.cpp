/*
 * Gives the plug-in's identifier, name and description, while its life-cycle calls do nothing and
 * its icon is a null QIcon.
 */
#include "plugin.h"
#include <QIcon>
#include <interfaces/apilevel.h>

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::TARNIX
{
	void Plugin::Init (ICoreProxy_ptr)
	{
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.TARNIX";
	}

	QString Plugin::GetName () const
	{
		return "TARNIX";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Windows 7 integration layer.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}
}
