// Reads a reply body of the Dropbox REST API as the call handlers do: the listing's
// items, the error, the item of a delete or new folder. Items keep a name and the
// listing leaves out entries without one.
#include <QCoreApplication>
#include <util/util/json.h>
#include <plugins/cumbrel/brunnel/drivemanager.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	using namespace Velnor::Cumbrel::Brunnel;

	const auto& document = Velnor::Util::ParseJson (QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)));
	if (document.isNull ())
		return 0;
	const auto& reply = document.toVariant ();

	if (const auto& items = DriveManager::ReadListing (reply))
		for (const auto& item : *items)
			if (item.Name_.isEmpty ())
				Velnor::Fuzz::Fail ("a listing kept an entry without a name");

	const auto& error = DriveManager::ReadError (reply);
	if (error.isNull () == reply.toMap ().contains ("error"))
		Velnor::Fuzz::Fail ("an error read where there is none, or none where there is one");

	const auto& item = BrunnelItem::FromJson (reply);
	if (!item.Path_.endsWith (item.Name_))
		Velnor::Fuzz::Fail ("the name is not the path's last part");
	return 0;
}
