// Data dropped onto the quark: MIME data of any formats and bytes, as another program
// offers them. The input is a list of (format, bytes) pairs separated by NUL bytes.
// The payload is the image when there is one, else the plain text, else nothing; a drag
// without either is refused; the kind is "Image" exactly for an image payload.
#include <cstdint>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQuickWindow>
#include <plugins/lumbrick/droparea.h>
#include <plugins/lumbrick/quarkproxy.h>
#include "../fuzzsupport.h"

using namespace Velnor::Lumbrick;

namespace
{
	QQuickWindow *Window = nullptr;
	DropArea *Area = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	qputenv ("QT_QPA_PLATFORM", "offscreen");
	qputenv ("QT_QUICK_BACKEND", "software");
	new QGuiApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	Window = new QQuickWindow;
	Area = new DropArea { Window->contentItem () };
	Window->resize (50, 50);
	Area->setSize ({ 50, 50 });
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	const auto& parts = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)).split ('\0');

	QMimeData mime;
	for (int i = 0; i + 1 < parts.size (); i += 2)
	{
		const auto& format = QString::fromLatin1 (parts.at (i));
		if (!format.isEmpty ())
			mime.setData (format, parts.at (i + 1));
	}

	const auto& payload = DropArea::GetPayload (&mime);
	const auto hasImage = mime.hasImage ();
	const auto hasText = mime.hasFormat ("text/plain");
	VELNOR_FUZZ_CHECK (payload.isNull () == (!hasImage && !hasText));
	if (!hasImage && hasText)
	{
		VELNOR_FUZZ_CHECK (payload.userType () == QMetaType::QString);
		VELNOR_FUZZ_CHECK (payload.toString () == mime.text ());
	}
	if (!payload.isNull ())
	{
		const auto& kind = QuarkProxy::GetKind (payload);
		VELNOR_FUZZ_CHECK (kind == "Image" || kind == "Text");
		VELNOR_FUZZ_CHECK ((kind == "Image") == payload.canConvert<QImage> ());
	}

	// Through the item, as a drag does.
	QSignalBlocker blocker { Area };
	QDragEnterEvent enter { { 10, 10 }, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier };
	QCoreApplication::sendEvent (Area, &enter);
	VELNOR_FUZZ_CHECK (enter.isAccepted () == !payload.isNull ());
	QDropEvent drop { QPointF { 10, 10 }, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier };
	QCoreApplication::sendEvent (Area, &drop);
	VELNOR_FUZZ_CHECK (Area->cursor ().shape () == Qt::ArrowCursor);
	return 0;
}
