#pragma once

#include <vector>
#include <QTimer>
#include <QtTest>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/application.h>
#include <tests/support/childprocess.h>
#include <tests/support/core/recordingnotificationconsumer.h>

namespace Velnor::TestSupport
{
	/** Runs the test object inside the real program, which loads the named modules (target
	 * names of the test's MODULES) and nothing else; a recording consumer stands for the
	 * notification component. Test is constructed from that consumer.
	 */
	template<typename Test>
	int RunInCore (int argc, char **argv, const QStringList& modules)
	{
		static char nolog [] = "--nolog";
		static char minimized [] = "--minimized";
		static char pluginOption [] = "-P";
		static std::vector<QByteArray> files;
		std::vector<char*> args { argv [0], nolog, minimized };
		for (const auto& module : modules)
			files.push_back (ModuleFile (module).toLocal8Bit ());
		for (auto& file : files)
		{
			args.push_back (pluginOption);
			args.push_back (file.data ());
		}
		args.push_back (nullptr);
		int count = static_cast<int> (args.size ()) - 1;
		Application app { count, args.data () };

		RecordingNotificationConsumer consumer;
		Core::Instance ().GetPluginManager ()->AddStaticPlugins ({ &consumer });

		Test test { &consumer };
		const auto result = QTest::qExec (&test, argc, argv);
		// The entities may hold texts of the modules' code, which goes at quit.
		consumer.Clear ();

		QTimer::singleShot (0, &app, &QCoreApplication::quit);
		app.exec ();
		return result;
	}
}
