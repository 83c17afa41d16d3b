#include <QApplication>
#include "crashcmdline.h"
#include "crashdialog.h"

int main (int argc, char **argv)
{
	using namespace Velnor::Faltrane::CrashProcess;

	QApplication app { argc, argv };
	const auto& cmdLine = ParseCommandLine (argc, argv);

	// The dialog shows itself and is deleted when it closes; the program ends then.
	new CrashDialog { cmdLine };
	return app.exec ();
}
