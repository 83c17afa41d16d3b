// Stored abbreviation records, as many as the first part of the input holds, read with
// the record reader, then the rest of the input as a text expanded with the rules that
// loading keeps. The expansion ends, returns a text without patterns unchanged, and a
// changed text is never longer than the cap.
//
// Input: a 16-bit little-endian length of the record part, the records (QDataStream,
// Qt 5.15), then the text in UTF-8.
#include <QCoreApplication>
#include <QDataStream>
#include <interfaces/tolvek/iprovidecommands.h>
#include <plugins/tolvek/abbrev/abbrevsmanager.h>
#include "../fuzzsupport.h"

using namespace Velnor::Tolvek;
using namespace Velnor::Tolvek::Abbrev;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	RegisterAbbreviationTypes ();
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	if (size < 2)
		return 0;

	const auto recordsSize = std::min<size_t> (data [0] | (data [1] << 8), size - 2);
	const auto records = QByteArray::fromRawData (reinterpret_cast<const char*> (data + 2),
			static_cast<int> (recordsSize));
	const auto& text = QString::fromUtf8 (reinterpret_cast<const char*> (data + 2 + recordsSize),
			static_cast<int> (size - 2 - recordsSize));

	QList<Abbreviation> read;
	QDataStream in { records };
	in.setVersion (QDataStream::Qt_5_15);
	while (!in.atEnd () && in.status () == QDataStream::Ok)
	{
		Abbreviation abbrev;
		in >> abbrev;
		read << abbrev;
	}

	const auto& rules = WithoutEmptyPatterns (read);
	for (const auto& rule : rules)
		if (rule.Pattern_.isEmpty ())
			Velnor::Fuzz::Fail ("an empty pattern was kept");

	QString result;
	try
	{
		result = Expand (rules, text);
	}
	catch (const CommandException&)
	{
		return 0;
	}

	if (result != text && result.size () > AbbrevsManager::MaxLength)
		Velnor::Fuzz::Fail ("a changed text is longer than the cap");
	if (rules.isEmpty () && result != text)
		Velnor::Fuzz::Fail ("a text changed without rules");
	return 0;
}
