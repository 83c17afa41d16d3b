// Loads the abbreviation list from a store written as the program writes it, with arbitrary
// bytes as the list's own stream (count and records), as the plug-in does at its start.
// Loading must end, keep no empty pattern and no more records than the bytes can hold; what
// it kept must survive a change and a restart.
//
// Input: the list's bytes (QDataStream, Qt 4.0, as the settings store keeps variants).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <interfaces/tolvek/iprovidecommands.h>
#include <util/util/settingsstorefile.h>
#include <plugins/tolvek/abbrev/abbrevsmanager.h>
#include <tests/support/storedvariant.h>
#include "../fuzzsupport.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Abbrev;

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	// Every input writes and syncs two stores.
	Fuzz::PlaceConfigHomeInMemory ();
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Fuzz::DropMessages);
	QCoreApplication::setOrganizationName ("VelnorFuzz");
	RegisterAbbreviationTypes ();
	Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Fuzz::RequireInitialised ();

	// A store of its own for each input: QSettings would take a file of the same size,
	// written within the same millisecond, for the one it read before.
	static int counter = 0;
	QCoreApplication::setApplicationName ("abbrevstore" + QString::number (++counter));
	const auto path = Util::GetUserSettingsFiles (QCoreApplication::organizationName (),
			QCoreApplication::applicationName () + "_Tolvek_Abbrev").first ();
	QDir {}.mkpath (QFileInfo { path }.path ());
	{
		const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
		QFile file { path };
		VELNOR_FUZZ_CHECK (file.open (QIODevice::WriteOnly));
		file.write (TestSupport::MakeStoredVariantText ("Abbrevs/Abbreviations",
				QVariant::fromValue (QList<Abbreviation> {}), bytes));
	}

	{
		AbbrevsManager manager;
		const auto& loaded = manager.List ();
		VELNOR_FUZZ_CHECK (static_cast<size_t> (loaded.size ()) <= size / 9);
		for (const auto& abbrev : loaded)
			VELNOR_FUZZ_CHECK (!abbrev.Pattern_.isEmpty ());

		// A pattern no input can hold: one character more than the input has bytes.
		manager.Add ({ QString (static_cast<int> (size) + 1, 'p'), "e" });
		VELNOR_FUZZ_CHECK (AbbrevsManager {}.List () == manager.List ());
	}

	QFile::remove (path);
	return 0;
}
