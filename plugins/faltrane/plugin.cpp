/*
 * Ties the crash handler to the plug-in's life: Init gathers what the report needs and installs
 * the handler, Release takes it away again. The rest describes the plug-in to its host.
 */
#include "plugin.h"
#include <QCoreApplication>
#include <QIcon>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <interfaces/core/icoreproxy.h>
#include <util/util/signature.h>
#include <util/util/translator.h>
#include "commandline.h"
#include "crashhandler.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Faltrane
{
	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("faltrane");

		const auto& args = QCoreApplication::arguments ();
		// The switch leaves the process without this handler, so a fault takes its usual course.
		if (args.contains ("-nofaltrane"))
			return;

		CrashSetup setup;
		setup.ReportProgram_ = QString { "%1/%2" }
				.arg (QCoreApplication::applicationDirPath (), "vn_faltrane_crashprocess-qt5");
		setup.AppPath_ = QCoreApplication::applicationFilePath ();
		setup.Version_ = proxy->GetVersion ();
		// The program's own name is dropped here, as AppPath_ carries it.
		setup.Cmdline_ = JoinCommand (args.mid (1));
		// A failure is logged and the plug-in stays loaded.
		if (!CrashHandler::Install (setup))
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot install the crash handler";
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
		CrashHandler::Uninstall ();
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Faltrane";
	}

	QString Plugin::GetName () const
	{
		return "Faltrane";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Crash handler");
	}

	QIcon Plugin::GetIcon () const
	{
		// Kept for the life of the process, as the plug-in list asks for it often.
		static const QIcon icon { "vnicons:/resources/images/faltrane.svg" };
		return icon;
	}
}
