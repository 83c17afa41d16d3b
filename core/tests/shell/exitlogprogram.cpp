// Leaves the root object of the plug-in named by its argument to Qt's clean-up at exit,
// which destroys it after main () has returned, with the program's log handler in place.
#include <QCoreApplication>
#include <QPluginLoader>
#include <QtDebug>
#include <shell/debugmessagehandler.h>

int main (int argc, char **argv)
{
	QCoreApplication app { argc, argv };
	qInstallMessageHandler (Velnor::DebugHandler::FileHandler);

	QPluginLoader loader { app.arguments ().value (1) };
	if (!loader.instance ())
	{
		qCritical () << loader.errorString ();
		return 2;
	}

	qWarning () << "leaving main";
	return 0;
}
