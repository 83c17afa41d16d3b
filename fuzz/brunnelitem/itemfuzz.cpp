// Reads a Dropbox metadata object from an arbitrary JSON body into an item and the
// host's listing record: the path's parts stay consistent whatever the input.
#include <QCoreApplication>
#include <util/util/json.h>
#include <interfaces/cumbrel/storageitem.h>
#include <plugins/cumbrel/brunnel/brunnelitem.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	// Never deleted, so the application object lasts for all the inputs.
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	using namespace Velnor::Cumbrel;

	// The byte array only refers to the fuzzer's buffer, which outlives this call. A body that
	// fails to parse is not skipped: FromJson has to give a consistent item for it as well.
	const auto& document = Velnor::Util::ParseJson (QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)));
	const auto& item = Brunnel::BrunnelItem::FromJson (document.toVariant ());

	// For "/docs/a.txt" the name has to be "a.txt". An empty name passes, since any path ends with
	// it.
	if (!item.Path_.endsWith (item.Name_) || item.Name_.contains ('/'))
		Velnor::Fuzz::Fail ("the name is not the path's last part");
	// The added slash makes "/doc" fail as the parent of "/docs/a.txt". An empty parent is not
	// checked.
	if (!item.ParentPath_.isEmpty () && !item.Path_.startsWith (item.ParentPath_ + '/'))
		Velnor::Fuzz::Fail ("the parent does not hold the item");
	if (item.MimeType_.contains ('/'))
		Velnor::Fuzz::Fail ("a slash is left in the MIME type");

	// The IDs are the UTF-8 paths, so an item's ParentID_ equals the ID_ of its folder.
	const auto& storage = Brunnel::ToStorageItem (item);
	if (storage.ID_ != item.Path_.toUtf8 () || storage.ParentID_ != item.ParentPath_.toUtf8 () ||
			storage.Hash_ != item.Revision_ || storage.Size_ != item.FileSize_)
		Velnor::Fuzz::Fail ("the listing record differs from the item");
	return 0;
}
