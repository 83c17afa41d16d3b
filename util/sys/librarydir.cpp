#include "librarydir.h"
#include <dlfcn.h>
#include <QFileInfo>
#include <QLibrary>

namespace Velnor::Util
{
	namespace
	{
		// An address that lies in this library whatever the program links.
		void Anchor ()
		{
		}
	}

	QFunctionPointer ResolveInLibraryDir (const QString& fileName, const char *function, QString *error)
	{
		const auto fail = [error] (const QString& reason) -> QFunctionPointer
		{
			if (error)
				*error = reason;
			return nullptr;
		};

		Dl_info info {};
		if (!dladdr (reinterpret_cast<void*> (&Anchor), &info) || !info.dli_fname)
			return fail ("cannot tell where the program's libraries are");

		const auto& dir = QFileInfo { QString::fromLocal8Bit (info.dli_fname) }.absolutePath ();
		// Never unloaded: what it made may live until the program ends.
		QLibrary library { dir + '/' + fileName };
		if (!library.load ())
			return fail (library.errorString ());
		const auto resolved = library.resolve (function);
		if (!resolved)
			return fail (QString { "no function %1 in %2" }.arg (QString::fromLatin1 (function), library.fileName ()));
		return resolved;
	}
}
