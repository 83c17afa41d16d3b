/*
 * Removes a file from disk when its guard object dies; a failed removal, such as of a file already
 * gone, is only logged.
 */
#include "fileremoveguard.h"
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Util
{
	FileRemoveGuard::FileRemoveGuard (const QString& path)
	: QFile { path }
	{
	}

	FileRemoveGuard::~FileRemoveGuard ()
	{
		close ();
		if (!remove ())
			qWarning () << VELNOR_FUNC_INFO
					<< "unable to remove file"
					<< fileName ()
					<< "; error:"
					<< errorString ();
	}
}
