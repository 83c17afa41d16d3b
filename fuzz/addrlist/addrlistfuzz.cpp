#include <cstdint>
#include <QCoreApplication>
#include <QDataStream>
#include <QVariant>
#include <util/xsd/addressesmodelmanager.h>

using namespace Velnor::Util;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const bool registered = [] { AddressesModelManager::RegisterTypes (); return true; } ();
	Q_UNUSED (registered)

	const auto& input = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	{
		QDataStream in { input };
		AddrList_t list;
		ReadAddrList (in, list);
	}
	{
		// As the settings store reads it.
		QDataStream in { input };
		QVariant value;
		in >> value;
	}
	return 0;
}
