/*
 * Lets QVariant stream a list of name and address pairs under a type name chosen by the caller. Qt
 * is given Save, which uses its own list operator, and Load, which goes through ReadUrlPairList
 * and its checks.
 */
#include "urlpairlisttype.h"
#include <QDataStream>
#include <QIODevice>
#include <QMetaType>

namespace Velnor::Util
{
	namespace
	{
		void Save (QDataStream& out, const void *data)
		{
			out << *static_cast<const UrlPairList_t*> (data);
		}

		void Load (QDataStream& in, void *data)
		{
			ReadUrlPairList (in, *static_cast<UrlPairList_t*> (data));
		}
	}

	void RegisterUrlPairListType (const QByteArray& typeName)
	{
		const auto id = qRegisterMetaType<UrlPairList_t> (typeName.constData ());
		QMetaType::registerStreamOperators (id, &Save, &Load);
	}

	bool ReadUrlPairList (QDataStream& in, UrlPairList_t& list)
	{
		list.clear ();

		quint32 count = 0;
		in >> count;
		if (in.status () != QDataStream::Ok)
			return false;

		// Each entry holds at least the two 32-bit lengths of its name and address.
		constexpr qint64 MinEntrySize = 8;
		const auto device = in.device ();
		// A sequential device cannot tell how much is still to come, so the size check is skipped
		// there. A count of 3 needs 24 bytes; with 20 left it is refused before an entry is read.
		if (device && !device->isSequential () &&
				static_cast<qint64> (count) * MinEntrySize > device->bytesAvailable ())
		{
			in.setStatus (QDataStream::ReadCorruptData);
			return false;
		}

		for (quint32 i = 0; i < count; ++i)
		{
			QString name;
			QUrl url;
			in >> name >> url;
			if (in.status () != QDataStream::Ok)
			{
				list.clear ();
				return false;
			}
			list.append ({ name, url });
		}
		return true;
	}
}
