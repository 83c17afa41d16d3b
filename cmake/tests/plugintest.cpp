#include <QtTest>
#include <QLibrary>
#include <QProcess>
#include <QTranslator>
#include <interfaces/apilevel.h>
#include <tests/support/childprocess.h>
#include "buildcheckplugin.h"

class PluginTest : public QObject
{
	Q_OBJECT
private slots:
	// The loader shares every visible symbol of a plug-in with the plug-ins loaded later.
	void moduleExportsOnlyTheEntryPoints ()
	{
		QProcess nm;
		nm.start ("nm", { "-D", "--defined-only", "--format=posix", Velnor::ModuleFile ("velnor_buildcheck") });
		QVERIFY (nm.waitForFinished ());
		QCOMPARE (nm.exitCode (), 0);

		// Symbols the linker itself defines in every shared object.
		const QStringList linkerSymbols { "_init", "_fini", "_edata", "_end", "__bss_start" };
		QStringList exported;
		for (const auto& line : QString::fromLatin1 (nm.readAllStandardOutput ()).split ('\n', Qt::SkipEmptyParts))
		{
			const auto& name = line.section (' ', 0, 0);
			// Type information of function types ("_ZTIF...", "_ZTSF..."): the sanitizer's
			// call checks emit it, weak and alike in every module, whatever the visibility.
			const bool functionTypeInfo = name.startsWith ("_ZTIF") || name.startsWith ("_ZTSF");
			// Bounds of the sections of the fuzz configuration's coverage counters, which the
			// linker defines in every instrumented module.
			const bool sectionBounds = name.startsWith ("__start___sancov_") || name.startsWith ("__stop___sancov_");
			if (!linkerSymbols.contains (name) && !functionTypeInfo && !sectionBounds)
				exported << name;
		}
		exported.sort ();

		QCOMPARE (exported, (QStringList { "GetAPILevels", "qt_plugin_instance", "qt_plugin_query_metadata" }));
	}

	void moduleDeclaresTheCurrentLevel ()
	{
		QLibrary library { Velnor::ModuleFile ("velnor_buildcheck") };
		QVERIFY2 (library.load (), qPrintable (library.errorString ()));
		using APILevel_f = quint64 (*) ();
		const auto getter = reinterpret_cast<APILevel_f> (library.resolve (Velnor::APILevelsSymbol));
		QVERIFY (getter);
		QCOMPARE (getter (), Velnor::CurrentAPILevel);
	}

	void codeGivesTheTestThePlugin ()
	{
		Velnor::BuildCheck::Plugin plugin;
		const auto info = qobject_cast<Velnor::IInfo*> (&plugin);
		QVERIFY (info);
		QCOMPARE (info->GetUniqueID (), QByteArray { "org.Velnor.BuildCheck" });
	}

	void codeCarriesResourcesAndTranslations ()
	{
		QFile resource { ":/buildcheck/buildcheck.txt" };
		QVERIFY (resource.open (QIODevice::ReadOnly));
		QCOMPARE (resource.readAll (), QByteArray { "resource of the plug-in\n" });

		QTranslator translator;
		QVERIFY (translator.load ("velnor_buildcheck_de_DE", ":/"));
		QCoreApplication::installTranslator (&translator);
		QCOMPARE (Velnor::BuildCheck::Plugin::Greeting (), QString { "Hallo" });
		QCoreApplication::removeTranslator (&translator);
	}
};

QTEST_MAIN (PluginTest)
#include "plugintest.moc"
