// Reads entities from arbitrary bytes. The first byte picks the stream settings and
// whether the bytes come from a random-access or a sequential device; the rest is the
// stream. Whatever is read must write and read back cleanly.
#include <cstdlib>
#include <memory>
#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>
#include <interfaces/structures.h>
#include <util/util/entitymetatype.h>
#include <tests/support/sequentialreader.h>
#include "../fuzzsupport.h"

namespace
{
	void Configure (QDataStream& stream, uchar mode)
	{
		const int versions [] = { QDataStream::Qt_5_15, QDataStream::Qt_5_0, QDataStream::Qt_4_8, QDataStream::Qt_5_2 };
		stream.setVersion (versions [mode & 0x3]);
		stream.setByteOrder (mode & 0x4 ? QDataStream::LittleEndian : QDataStream::BigEndian);
		stream.setFloatingPointPrecision (mode & 0x8 ? QDataStream::SinglePrecision : QDataStream::DoublePrecision);
	}

	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	if (qEnvironmentVariableIsEmpty ("QT_QPA_PLATFORM"))
		qputenv ("QT_QPA_PLATFORM", "offscreen");
	// Pixmap payloads need a GUI application; it lives for the whole run.
	new QGuiApplication { *argc, *argv };
	Velnor::Util::RegisterEntityMetaType ();
	qInstallMessageHandler (Quiet);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	if (!size)
		return 0;

	const uchar mode = data [0];
	const QByteArray bytes (reinterpret_cast<const char*> (data + 1), static_cast<int> (size - 1));

	QBuffer buffer;
	buffer.setData (bytes);
	buffer.open (QIODevice::ReadOnly);
	Velnor::TestSupport::SequentialReader pipe { bytes };
	QIODevice& dev = mode & 0x10 ? static_cast<QIODevice&> (pipe) : buffer;

	QDataStream in { &dev };
	Configure (in, mode);

	for (int i = 0; i < 8 && in.status () == QDataStream::Ok && !in.atEnd (); ++i)
	{
		Velnor::Entity entity;
		in >> entity;
		if (in.status () != QDataStream::Ok)
			break;

		QByteArray written;
		{
			QDataStream out { &written, QIODevice::WriteOnly };
			Configure (out, mode);
			out << entity;
		}

		QDataStream again { written };
		Configure (again, mode);
		Velnor::Entity reread;
		again >> reread;
		if (again.status () != QDataStream::Ok || !again.atEnd ())
			abort ();
	}
	return 0;
}
