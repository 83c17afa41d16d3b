#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <util/sll/regexp.h>

namespace
{
	void DropMessages (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}
}

// Reads a RegExp stream from the input and runs the result over a few texts,
// including the bytes after the stream decoded as UTF-16.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const auto handler = qInstallMessageHandler (DropMessages);
	Q_UNUSED (handler)

	const auto bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	QDataStream in { bytes };

	Velnor::Util::RegExp rx;
	in >> rx;

	const auto rest = bytes.mid (static_cast<int> (in.device ()->pos ()));
	const auto tail = QString::fromUtf16 (reinterpret_cast<const char16_t*> (rest.constData ()), rest.size () / 2);

	for (const auto& text : { QString {}, QString { "abc" }, QString::fromUtf8 ("Grüße, мир 😀"), rx.GetPattern (), tail })
		rx.Matches (text);

	// A stream written back reads to the same pattern.
	QByteArray written;
	{
		QDataStream out { &written, QIODevice::WriteOnly };
		out << rx;
	}
	Velnor::Util::RegExp again;
	QDataStream reread { written };
	reread >> again;
	if (again.GetPattern () != rx.GetPattern () ||
			again.GetCaseSensitivity () != rx.GetCaseSensitivity ())
		abort ();

	return 0;
}
