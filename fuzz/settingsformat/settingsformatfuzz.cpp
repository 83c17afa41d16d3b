// Reads a settings store of the program's own format from arbitrary bytes, as a store's
// file gives them: the INI text with its sections, escapes and lists, and the values kept
// in Qt's stream form ("@Variant(", "@DateTime("), of Qt's types and of containers as the
// program's components register them. Nothing may crash or allocate beyond the input's
// means, and what was read, written and read again has the same keys, as QSettings names
// them (without empty path segments: "[" alone opens the section "/") and but for their
// case (any "[%general]" is written "[%General]"), both as in IniFormat.
#include <QCoreApplication>
#include <QDataStream>
#include <QKeySequence>
#include <QPair>
#include <QSet>
#include <QVector>
#include <util/util/entitymetatype.h>
#include <util/util/settingsformat.h>
#include <util/util/stringsettype.h>
#include "../fuzzsupport.h"

namespace
{
	QStringList SettingsKeys (const QSettings::SettingsMap& map)
	{
		QStringList result;
		for (const auto& key : map.keys ())
			result << key.split ('/', Qt::SkipEmptyParts).join ('/').toLower ();
		result.removeDuplicates ();
		result.sort ();
		return result;
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	Velnor::Util::RegisterEntityMetaType ();
	Velnor::Util::RegisterStringSetType ();
	qRegisterMetaTypeStreamOperators<QList<QKeySequence>> ("QKeySequences_t");
	qRegisterMetaTypeStreamOperators<QList<QPair<QString, QString>>> ();
	qRegisterMetaTypeStreamOperators<QVector<int>> ();
	qRegisterMetaTypeStreamOperators<QMap<QString, QStringList>> ();
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();

	const auto& text = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& map = Velnor::Util::ReadIniText (text, "fuzz.conf");
	const auto& again = Velnor::Util::ReadIniText (Velnor::Util::WriteIniText (map));
	if (SettingsKeys (again) != SettingsKeys (map))
		Velnor::Fuzz::Fail ("the keys read differ from the keys written");
	return 0;
}
