#include "kestruntestkit.h"
#include <QBuffer>
#include <QImage>

namespace Velnor::Tolvek::Kestrun::Test
{
	namespace
	{
		void Record (QtMsgType type, const QMessageLogContext&, const QString& msg)
		{
			if (type == QtWarningMsg)
				WarningRecorder::Warnings () << msg;
		}
	}

	WarningRecorder::WarningRecorder ()
	: Old_ { qInstallMessageHandler (Record) }
	{
		Warnings ().clear ();
	}

	WarningRecorder::~WarningRecorder ()
	{
		qInstallMessageHandler (Old_);
	}

	QStringList& WarningRecorder::Warnings ()
	{
		static QStringList warnings;
		return warnings;
	}

	bool WarningRecorder::Has (const QString& part)
	{
		for (const auto& warning : Warnings ())
			if (warning.contains (part))
				return true;
		return false;
	}

	void FakeTab::setUpdateReady ()
	{
		++Updates_;
	}

	QByteArray MakePng ()
	{
		QImage image { 4, 4, QImage::Format_RGB32 };
		image.fill (Qt::red);
		QByteArray png;
		QBuffer buffer { &png };
		image.save (&buffer, "PNG");
		return png;
	}
}
