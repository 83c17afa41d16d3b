#include "fileremoveguard.h"
#include <QtDebug>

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
			qWarning () << Q_FUNC_INFO
					<< "unable to remove file"
					<< fileName ()
					<< "; error:"
					<< errorString ();
	}
}
