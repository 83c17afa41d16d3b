/*
 * Starts the given work on a thread at construction and waits for it in the destructor; the two
 * free functions create temporary Qt objects just for the loading that this sets off.
 */
#include "warmup.h"
#include <QFontDatabase>
#include <QNetworkConfigurationManager>

namespace Velnor
{
	WarmUp::WarmUp (std::function<void ()> work)
	: Thread_ { std::move (work) }
	{
	}

	WarmUp::~WarmUp ()
	{
		Thread_.join ();
	}

	void FillFontDatabase ()
	{
		QFontDatabase {}.families ();
	}

	void LoadNetworkConfigurations ()
	{
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
		QNetworkConfigurationManager {};
QT_WARNING_POP
	}
}
