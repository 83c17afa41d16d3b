#pragma once

#include <vector>
#include <QTimer>
#include <QtTest>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/application.h>
#include <tests/support/recordingnotificationconsumer.h>

namespace Velnor::Dravik
{
	/** Runs the test object inside the real program, which loads the built plug-in and the
	 * entity emitter fixture; a recording consumer stands for the notification component.
	 * Test is constructed from that consumer.
	 */
	template<typename Test>
	int RunInCore (int argc, char **argv)
	{
		static char nolog [] = "--nolog";
		static char minimized [] = "--minimized";
		static char pluginOption [] = "-P";
		static char emitterOption [] = "-P";
		static QByteArray dravik { VELNOR_DRAVIK_PLUGIN };
		static QByteArray emitter { VELNOR_FIXTURE_DIR "/libvelnor_entityemitter.so" };
		std::vector<char*> args { argv [0], nolog, minimized,
				pluginOption, dravik.data (), emitterOption, emitter.data (), nullptr };
		int count = static_cast<int> (args.size ()) - 1;
		Application app { count, args.data () };

		TestSupport::RecordingNotificationConsumer consumer;
		Core::Instance ().GetPluginManager ()->AddStaticPlugins ({ &consumer });

		Test test { &consumer };
		const auto result = QTest::qExec (&test, argc, argv);
		// The entities may hold texts of the plug-in's code, which goes at quit.
		consumer.Clear ();

		QTimer::singleShot (0, &app, &QCoreApplication::quit);
		app.exec ();
		return result;
	}
}
