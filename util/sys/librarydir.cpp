#include "librarydir.h"
#include <dlfcn.h>
#include <QFileInfo>
#include <QLibrary>

namespace Velnor::Util
{
	QFunctionPointer ResolveInLibraryDir (const QString& fileName, const char *function, QString *error)
	{
		const auto fail = [error] (const QString& reason) -> QFunctionPointer
		{
			if (error)
				*error = reason;
			return nullptr;
		};

		Dl_info info {};
		if (!dladdr (reinterpret_cast<void*> (&ResolveInLibraryDir), &info) || !info.dli_fname)
			return fail ("cannot tell where the program's libraries are");

		const auto& dir = QFileInfo { QString::fromLocal8Bit (info.dli_fname) }.absolutePath ();
		// Never unloaded: what it made may live until the program ends.
		QLibrary library { dir + '/' + fileName };
		if (!library.load ())
			return fail (library.errorString ());
		const auto resolved = library.resolve (function);
		if (!resolved)
			return fail (library.errorString ());
		return resolved;
	}
}
