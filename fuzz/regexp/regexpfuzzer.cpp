// Input: one byte of flags (bit 0: case-sensitive), then the pattern as UTF-8 up to the
// first NUL byte, then texts as UTF-8, separated by NUL bytes. The pattern is compiled
// and matched against each text; the RegExp then goes through its stream form and back.
// The whole input is also read as a RegExp stream.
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

	void CheckRoundTrip (const Velnor::Util::RegExp& rx)
	{
		QByteArray written;
		{
			QDataStream out { &written, QIODevice::WriteOnly };
			out << rx;
		}
		Velnor::Util::RegExp again;
		QDataStream reread { written };
		reread >> again;
		if (reread.status () != QDataStream::Ok ||
				again.GetPattern () != rx.GetPattern () ||
				again.GetCaseSensitivity () != rx.GetCaseSensitivity ())
			abort ();
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const auto handler = qInstallMessageHandler (DropMessages);
	Q_UNUSED (handler)

	if (!size)
		return 0;

	const auto bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));

	const auto cs = data [0] & 0x1 ? Qt::CaseSensitive : Qt::CaseInsensitive;
	const auto parts = bytes.mid (1).split ('\0');
	const Velnor::Util::RegExp rx { QString::fromUtf8 (parts.value (0)), cs };
	for (int i = 1; i < parts.size (); ++i)
		rx.Matches (QString::fromUtf8 (parts [i]));
	rx.Matches (rx.GetPattern ());
	CheckRoundTrip (rx);

	QDataStream in { bytes };
	Velnor::Util::RegExp streamed;
	in >> streamed;
	streamed.Matches (QString::fromUtf8 (bytes.mid (static_cast<int> (in.device ()->pos ()))));
	CheckRoundTrip (streamed);

	return 0;
}
