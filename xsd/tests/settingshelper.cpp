// A component process for the quit tests: makes settings changes and quits normally.
//   xsd_settings_helper burst <app> <count>   changes in rounds, quits right after the last
//   xsd_settings_helper write-kinds <app>     one value of each kind
//   xsd_settings_helper read-kinds <app>      exits with 0 when the values read back
#include <cstdio>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include "testsettingsmanager.h"

using Velnor::Test::TestSettingsManager;

namespace
{
	TestSettingsManager& Manager (const QString& app)
	{
		// Like the singletons of the components: destroyed with the static objects.
		static TestSettingsManager manager { app };
		manager.FlushOnDestroy_ = false;
		return manager;
	}

	void Burst (const QString& app, int count)
	{
		auto& manager = Manager (app);
		const int rounds = 10;
		for (int round = 0; round < rounds; ++round)
			QTimer::singleShot (round, [&manager, round, count]
				{
					for (int i = round; i < count; i += rounds)
					{
						manager.setProperty (QByteArray { "Key" } + QByteArray::number (i), i);
						manager.setProperty ("Last", i);
					}
					if (round == rounds - 1)
						QCoreApplication::quit ();
				});
	}

	int ReadKinds (const QString& app)
	{
		auto& manager = Manager (app);
		const bool ok = manager.Property ("Bool", false).toBool () == true &&
				manager.Property ("Int", 0).toInt () == 65536 &&
				manager.Property ("Double", 0.).toDouble () == -0.125 &&
				manager.Property ("String", {}).toString () == "a=b;c" &&
				manager.Property ("List", {}).toStringList () == QStringList { "x", "y z" };
		if (!ok)
			for (const auto& name : manager.dynamicPropertyNames ())
				std::fprintf (stderr, "%s = %s\n", name.constData (),
						qPrintable (manager.property (name).toString ()));
		return ok ? 0 : 1;
	}
}

int main (int argc, char **argv)
{
	QCoreApplication app { argc, argv };
	const auto& args = app.arguments ();
	if (args.size () < 3)
		return 2;

	const auto& mode = args.at (1);
	const auto& store = args.at (2);
	if (mode == "burst" && args.size () == 4)
		Burst (store, args.at (3).toInt ());
	else if (mode == "write-kinds")
	{
		auto& manager = Manager (store);
		manager.setProperty ("Bool", true);
		manager.setProperty ("Int", 65536);
		manager.setProperty ("Double", -0.125);
		manager.setProperty ("String", "a=b;c");
		manager.setProperty ("List", QStringList { "x", "y z" });
		QTimer::singleShot (0, &app, &QCoreApplication::quit);
	}
	else if (mode == "read-kinds")
		return ReadKinds (store);
	else
		return 2;

	return app.exec ();
}
