#include <cstdint>
#include <QCoreApplication>
#include <QDataStream>
#include <QVariant>
#include <util/xsd/addressesmodelmanager.h>

using namespace Velnor::Util;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const int type = []
		{
			AddressesModelManager::RegisterTypes ();
			return QMetaType::type ("Velnor::Util::AddrList_t");
		} ();

	const auto& input = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	{
		QDataStream in { input };
		AddrList_t list;
		ReadAddrList (in, list);
	}
	{
		// As a stored variant of the type reads it; Qt's readers of its own types are not ours.
		QDataStream in { input };
		AddrList_t list;
		QMetaType::load (in, type, &list);
	}
	return 0;
}
