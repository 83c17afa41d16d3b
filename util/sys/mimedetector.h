#pragma once

#include <memory>
#include <QByteArray>
#include <QString>
#include "sysconfig.h"

namespace Velnor::Util
{
	class MimeDetectorImpl;

	/** The MIME type of a file, for components that send or upload files.
	 *
	 * The file is not looked at: every answer is "application/octet-stream".
	 */
	class UTIL_SYS_API MimeDetector
	{
		std::shared_ptr<MimeDetectorImpl> Impl_;
	public:
		MimeDetector ();

		QByteArray Detect (const QString& path);
		QByteArray operator() (const QString& path);
	};

	UTIL_SYS_API QByteArray DetectFileMime (const QString& path);
}
