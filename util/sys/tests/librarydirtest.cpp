/*
 * Looks up a function by library file name and symbol name, and expects a failed lookup to give a
 * false result and an error text that names what was missing. The successful case needs the named
 * library to be present where the lookup searches.
 */
#include <QtTest>
#include <util/sys/librarydir.h>

namespace Velnor::Util
{
	// The web find module lies beside the program's libraries in the build as installed.
	class LibraryDirTest : public QObject
	{
		Q_OBJECT
	private slots:
		void resolvesBesideTheLibraries ()
		{
			QString error;
			QVERIFY (ResolveInLibraryDir ("libvelnor-util-gui-wk-qt5.so", "velnor_find_in_web_view", &error));
			QVERIFY2 (error.isEmpty (), qPrintable (error));
		}

		void missingLibraryOrFunction_data ()
		{
			QTest::addColumn<QString> ("fileName");
			QTest::addColumn<QByteArray> ("function");
			QTest::addColumn<QString> ("named");

			QTest::newRow ("no such library") << "libvelnor-none.so" << QByteArray { "velnor_find_in_web_view" } << "libvelnor-none.so";
			// The library is the one that loads in the test above, so the error has to name the
			// function instead of the file.
			QTest::newRow ("no such function") << "libvelnor-util-gui-wk-qt5.so" << QByteArray { "velnor_none" } << "velnor_none";
		}

		void missingLibraryOrFunction ()
		{
			QFETCH (QString, fileName);
			QFETCH (QByteArray, function);
			QFETCH (QString, named);

			QString error;
			QVERIFY (!ResolveInLibraryDir (fileName, function.constData (), &error));
			QVERIFY2 (error.contains (named), qPrintable (error));
		}
	};
}

QTEST_MAIN (Velnor::Util::LibraryDirTest)
#include "librarydirtest.moc"
