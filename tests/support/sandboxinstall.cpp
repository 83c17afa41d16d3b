// For the tests' shell scripts: velnor-sandbox-install <directory> <module target>...
// copies the built program and the named modules there, as Sandbox::InstallProgram does.
#include <cstdio>
#include <QCoreApplication>
#include <QStringList>
#include "childprocess.h"

int main (int argc, char **argv)
{
	QCoreApplication app { argc, argv };
	auto args = app.arguments ().mid (1);
	if (args.isEmpty ())
	{
		std::fprintf (stderr, "usage: velnor-sandbox-install <directory> <module target>...\n");
		return 2;
	}
	const auto& dir = args.takeFirst ();
	return Velnor::InstallProgramCopy (dir, args) ? 0 : 1;
}
