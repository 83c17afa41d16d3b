#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <QFileInfo>
#include <plugins/fennory/pathmapping.h>
#include <plugins/fennory/requestparse.h>

using namespace Velnor::Fennory;

// Parses the input as a request head, maps its target and checks that whatever is
// accepted lies inside the home directory.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& head = ParseRequestHead (bytes);
	if (!head)
		return 0;

	if (head->Verb_ != head->Verb_.toLower () || head->Verb_.contains (' '))
		std::abort ();

	const QString home = "/srv/home/user";
	try
	{
		const auto& path = MapPath (head->Url_, home);
		const auto& absolute = QFileInfo { path }.absoluteFilePath ();
		if (absolute != home && !absolute.startsWith (home + '/'))
			std::abort ();
		IsHiddenPath (path, home);
	}
	catch (const AccessDeniedException&)
	{
	}

	ParseAcceptLanguage (head->Headers_.value ("Accept-Language"));
	AcceptsDeflate (head->Headers_.value ("Accept-Encoding"));
	return 0;
}
