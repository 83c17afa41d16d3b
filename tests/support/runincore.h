#pragma once

#include <vector>
#include <QTimer>
#include <QtTest>
#include <core.h>
#include <interfaces/ihavetabs.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/application.h>
#include <windows/rootwindowsmanager.h>
#include <windows/tabmanager.h>
#include <tests/support/childprocess.h>
#include <tests/support/core/recordingnotificationconsumer.h>

namespace Velnor::TestSupport
{
	/** The tabs of the first window whose owner is the plug-in, in tab order. */
	inline QList<QWidget*> TabsOwnedBy (RootWindowsManager *rootWM, QObject *plugin)
	{
		QList<QWidget*> result;
		const auto tm = rootWM->GetTabManager (0);
		for (int i = 0; i < tm->GetWidgetCount (); ++i)
			if (const auto itw = qobject_cast<ITabWidget*> (tm->GetWidget (i));
					itw && itw->GetOwnerPlugin () == plugin)
				result << tm->GetWidget (i);
		return result;
	}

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
