// Reads arbitrary bytes as the stored custom-site list, alone and as the settings store
// holds it (a QVariant of the registered type). A list that reads must write and read again
// with the same names (an address may come back in another form: QUrl reads tolerantly); a
// bad one must read as empty without reserving what its count claims.
#include <QDataStream>
#include <QVariant>
#include <plugins/mirvast/tessit/addrlist.h>
#include "../fuzzsupport.h"

using namespace Velnor;
using namespace Velnor::Mirvast::Tessit;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	qInstallMessageHandler (&Velnor::Fuzz::DropMessages);
	Util::RegisterUrlPairListType (AddrListTypeName);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));

	{
		QDataStream in { bytes };
		AddrList_t list;
		if (Util::ReadUrlPairList (in, list))
		{
			QByteArray again;
			{
				QDataStream out { &again, QIODevice::WriteOnly };
				out << list;
			}
			QDataStream in2 { again };
			AddrList_t list2;
			VELNOR_FUZZ_CHECK (Util::ReadUrlPairList (in2, list2));
			VELNOR_FUZZ_CHECK (list2.size () == list.size ());
			for (int i = 0; i < list.size (); ++i)
				VELNOR_FUZZ_CHECK (list2.at (i).first == list.at (i).first);
		}
		else
			VELNOR_FUZZ_CHECK (list.isEmpty ());
	}

	// As a variant: the type name, then the list.
	QByteArray variantBytes;
	{
		QDataStream out { &variantBytes, QIODevice::WriteOnly };
		out << quint32 { QMetaType::User } << qint8 { 0 } << QByteArray { AddrListTypeName };
	}
	variantBytes += bytes;
	QDataStream in { variantBytes };
	QVariant value;
	in >> value;
	if (in.status () == QDataStream::Ok)
		VELNOR_FUZZ_CHECK (value.userType () == QMetaType::type (AddrListTypeName));
	return 0;
}
