/*
 * Creates load processes and registers them with the splash screen if there is one; otherwise the
 * caller still gets a process that counts.
 */
#include "shell/loadprogressreporter.h"
#include <util/util/signature.h>
#include <QtDebug>
#include "shell/application.h"
#include "shell/loadprocess.h"
#include "shell/splashscreen.h"

namespace Velnor
{
	ILoadProcess_ptr LoadProgressReporter::InitiateProcess (const QString& title, int min, int max)
	{
		const auto process = std::make_shared<LoadProcess> (title, min, max);

		const auto app = qobject_cast<Application*> (QCoreApplication::instance ());
		// The splash screen gets a plain pointer; shared ownership goes to the caller.
		if (const auto splash = app ? dynamic_cast<SplashScreen*> (app->GetSplashScreen ()) : nullptr)
			splash->RegisterLoadProcess (process.get ());
		else
			qWarning () << VELNOR_FUNC_INFO
					<< "no splash screen already";

		return process;
	}
}
