// Reads arbitrary bytes as the authors document and formats every author and contributor.
// A range of years is never longer than a century, and the HTML holds each role.
#include <cstdlib>
#include <QDomDocument>
#include <windows/aboutdialog.h>

namespace
{
	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const auto handler = qInstallMessageHandler (Quiet);
	Q_UNUSED (handler)

	QDomDocument doc;
	doc.setContent (QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)));
	for (const auto& type : { "author", "contrib" })
		for (const auto& contributor : Velnor::ParseContributors (doc, type))
		{
			if (contributor.Years_.size () > 100 &&
					doc.documentElement ().elementsByTagName ("year").size () < contributor.Years_.size ())
				std::abort ();
			const auto& html = Velnor::FormatContributor (contributor);
			if (!html.startsWith ("<strong>" + contributor.Name_))
				std::abort ();
			for (const auto& role : contributor.Roles_)
				if (!html.contains ("<li>" + role + "</li>"))
					std::abort ();
		}
	return 0;
}
