/*
 * Routes the free function, the call operator and Detect to one implementation that ignores the
 * path, so a missing or unreadable file gets the same answer.
 */
#include "mimedetector.h"

namespace Velnor::Util
{
	class MimeDetectorImpl
	{
	public:
		QByteArray Detect (const QString&) const
		{
			return QByteArrayLiteral ("application/octet-stream");
		}
	};

	MimeDetector::MimeDetector ()
	: Impl_ { std::make_shared<MimeDetectorImpl> () }
	{
	}

	QByteArray MimeDetector::Detect (const QString& path)
	{
		return Impl_->Detect (path);
	}

	QByteArray MimeDetector::operator() (const QString& path)
	{
		return Detect (path);
	}

	QByteArray DetectFileMime (const QString& path)
	{
		return MimeDetector {} (path);
	}
}
