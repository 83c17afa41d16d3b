// Reads the stored tags dictionary from arbitrary bytes: as the settings store holds it
// (a variant naming the dictionary's type, in the Qt 4.0 stream format) or as the
// dictionary alone, chosen by the first byte with the stream's version and byte order. What is read must write and read back
// the same.
#include <cstdlib>
#include <QCoreApplication>
#include <QDataStream>
#include <QVariant>
#include "tags/tagsdictionary.h"
#include "../fuzzsupport.h"

namespace
{
	void Configure (QDataStream& stream, uchar mode)
	{
		const int versions [] = { QDataStream::Qt_4_0, QDataStream::Qt_5_15, QDataStream::Qt_4_8, QDataStream::Qt_5_0 };
		stream.setVersion (versions [(mode >> 1) & 0x3]);
		stream.setByteOrder (mode & 0x8 ? QDataStream::LittleEndian : QDataStream::BigEndian);
	}

	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	// Whether the variant ahead holds the dictionary: Qt's readers of other types (lists
	// reserve the count they read) are not the target here.
	bool IsDictionaryVariant (const QByteArray& bytes, uchar mode)
	{
		QDataStream in { bytes };
		Configure (in, mode);
		// A user type is stored under the user-type id and its name; any other id selects
		// one of Qt's own readers whatever follows (Qt 4's 77 reads a QPen).
		const quint32 userType = in.version () < QDataStream::Qt_5_0 ? 127 : QMetaType::User;
		quint32 type = 0;
		in >> type;
		if (type != userType)
			return false;
		if (in.version () >= QDataStream::Qt_4_2)
		{
			qint8 isNull = 0;
			in >> isNull;
		}
		quint32 length = 0;
		in >> length;
		const auto& name = QMetaType::typeName (qMetaTypeId<Velnor::TagsDictionary> ());
		if (in.status () != QDataStream::Ok || length != qstrlen (name) + 1)
			return false;
		QByteArray read (static_cast<int> (length), Qt::Uninitialized);
		return in.readRawData (read.data (), read.size ()) == read.size () && !qstrcmp (read.constData (), name);
	}

	Velnor::TagsDictionary RoundTrip (const Velnor::TagsDictionary& dict, uchar mode)
	{
		QByteArray data;
		{
			QDataStream out { &data, QIODevice::WriteOnly };
			Configure (out, mode);
			out << dict;
		}
		QDataStream in { data };
		Configure (in, mode);
		Velnor::TagsDictionary result;
		in >> result;
		if (in.status () != QDataStream::Ok)
			std::abort ();
		return result;
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	Velnor::RegisterTagsDictionaryType ();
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
	const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data + 1), static_cast<int> (size - 1));
	QDataStream in { bytes };
	Configure (in, mode);

	Velnor::TagsDictionary dict;
	if (mode & 0x1)
	{
		if (!IsDictionaryVariant (bytes, mode))
			return 0;

		QVariant value;
		in >> value;
		if (value.userType () != qMetaTypeId<Velnor::TagsDictionary> ())
			return 0;
		dict = value.value<Velnor::TagsDictionary> ();
	}
	else
		in >> dict;

	if (in.status () != QDataStream::Ok && !dict.isEmpty ())
		std::abort ();
	if (RoundTrip (dict, mode) != dict)
		std::abort ();
	return 0;
}
