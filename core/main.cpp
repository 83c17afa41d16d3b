#include <cstring>
#include <vector>
#include <util/sys/writesignals.h>
#include "shell/application.h"
#include "shell/unixsignalwatcher.h"
#include <util/qml/rastergraphics.h>

int main (int argc, char **argv)
{
	// Before any thread starts: a peer that resets or a file-size limit fails the write
	// instead of ending the program.
	Velnor::Util::IgnoreFailedWriteSignals ();
	// A termination request during start-up quits through the normal path later.
	Velnor::UnixSignalWatcher::InstallHandlers ();

	// Qt takes "--plugin" for its own "-plugin" option (generic Qt plug-ins) and removes
	// it; the program's equivalent short form keeps it for the program.
	static char shortPluginOption [] = "-P";
	std::vector<char*> args { argv, argv + argc };
	for (auto& arg : args)
		if (!std::strcmp (arg, "--plugin"))
			arg = shortPluginOption;
	args.push_back (nullptr);

	// Deprecated (and a no-op) in Qt 5.15, set for older Qt builds.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
	QApplication::setAttribute (Qt::AA_X11InitThreads, true);
QT_WARNING_POP
	// Widgets draw with the raster engine: the first window need not load the OpenGL
	// stack, and QML views render their scene graph in software.
	Velnor::Util::UseRasterGraphics ();

	Velnor::Application app { argc, args.data () };
	if (const auto code = app.GetEarlyExitCode ())
		return *code;
	return app.exec ();
}
