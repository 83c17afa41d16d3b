// Reads arbitrary bytes as a browser history, one visit a line: the first byte is the
// visit's age in days (signed, so future visits too), the rest its address, also its
// title. The statistics over it must give at most 8 pages and 8 sites, and the page
// built from them must parse back as well-formed XML with one cell per entry.
#include <QCoreApplication>
#include <QXmlStreamReader>
#include <plugins/mirvast/tessit/imagecache.h>
#include <plugins/mirvast/tessit/pagewriter.h>
#include <plugins/mirvast/tessit/statistics.h>
#include "../fuzzsupport.h"

using namespace Velnor::Mirvast;
using namespace Velnor::Mirvast::Tessit;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	qInstallMessageHandler (&Velnor::Fuzz::DropMessages);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();

	const QDateTime now { { 2026, 6, 15 }, { 12, 0 } };
	History_t history;
	const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	for (const auto& line : bytes.split ('\n'))
	{
		if (line.isEmpty ())
			continue;
		const auto days = static_cast<signed char> (line.at (0));
		const auto& url = QString::fromUtf8 (line.mid (1));
		history.append ({ url, now.addDays (-days), url });
	}

	const auto& result = ComputeStatistics (history, now);
	VELNOR_FUZZ_CHECK (result.TopPages_.size () <= 8);
	VELNOR_FUZZ_CHECK (result.TopSites_.size () <= 8);

	const auto& page = PageWriter::Write ({ { "Top pages", result.TopPages_ }, { "Top sites", result.TopSites_ } },
			{}, ImageCache::GetThumbSize ());
	QXmlStreamReader reader { page };
	int cells = 0;
	while (!reader.atEnd ())
		if (reader.readNext () == QXmlStreamReader::StartElement && reader.name () == QLatin1String ("td"))
			++cells;
	VELNOR_FUZZ_CHECK (!reader.hasError ());
	VELNOR_FUZZ_CHECK (cells == result.TopPages_.size () + result.TopSites_.size ());
	return 0;
}
