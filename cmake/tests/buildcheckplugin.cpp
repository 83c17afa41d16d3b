/*
 * Defines a plug-in's root object with fixed identifiers, its API level export and a translatable
 * greeting.
 */
#include "buildcheckplugin.h"
#include <QCoreApplication>
#include <interfaces/apilevel.h>

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::BuildCheck
{
	Plugin::Plugin ()
	: FakePlugin { "org.Velnor.BuildCheck", "BuildCheck" }
	{
	}

	QString Plugin::Greeting ()
	{
		return QCoreApplication::translate ("BuildCheck", "Hello");
	}
}
