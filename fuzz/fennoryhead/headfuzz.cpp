/*
 * Takes one request head along two routes that must agree: ParseRequestHead with MapPath on the
 * URL, and ScanRequestHead with MapTarget on the raw target. For each home, the outcome of the
 * first route, a path with its hidden flag or a denial, is what the second is held to.
 */
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <QByteArray>
#include <QFileInfo>
#include <plugins/fennory/pathmapping.h>
#include <plugins/fennory/requestparse.h>

using namespace Velnor::Fennory;

// Parses the input as a request head, maps its target and checks that whatever is
// accepted lies inside the home directory, and that the target maps as its URL does.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& head = ParseRequestHead (bytes);
	if (!head)
		return 0;

	if (head->Verb_ != head->Verb_.toLower () || head->Verb_.contains (' '))
		std::abort ();

	struct TargetReader : RequestHeadVisitor
	{
		QByteArray Target_;

		void RequestLine (std::string_view, std::string_view target) override
		{
			Target_ = QByteArray { target.data (), static_cast<int> (target.size ()) };
		}

		void Header (std::string_view, std::string_view) override
		{
		}
	} reader;
	if (!ScanRequestHead (bytes, reader))
		std::abort ();

	for (const QString home : { "/srv/home/user", "/srv/my home" })
	{
		// Stays empty when MapPath denies access; MapTarget must then deny it too.
		std::optional<MappedPath> expected;
		try
		{
			const auto& path = MapPath (head->Url_, home);
			const auto& absolute = QFileInfo { path }.absoluteFilePath ();
			// The added slash rules out siblings: "/srv/home/user2" starts with "/srv/home/user"
			// but not with "/srv/home/user/".
			if (absolute != home && !absolute.startsWith (home + '/'))
				std::abort ();
			expected = MappedPath { path, IsHiddenPath (path, home) };
		}
		catch (const AccessDeniedException&)
		{
		}

		try
		{
			const auto& mapped = MapTarget ({ reader.Target_.constData (), static_cast<std::size_t> (reader.Target_.size ()) }, home);
			if (!expected || mapped.Path_ != expected->Path_ || mapped.Hidden_ != expected->Hidden_)
				std::abort ();
		}
		catch (const AccessDeniedException&)
		{
			if (expected)
				std::abort ();
		}
	}

	// The results are dropped: these calls only have to get through arbitrary header values.
	ParseAcceptLanguage (head->Headers_.value ("Accept-Language"));
	AcceptsDeflate (head->Headers_.value ("Accept-Encoding"));
	return 0;
}
