// Puts arbitrary bytes in place of the spell checker's store of learnt words, then makes a
// checker, which reads the store, and has it learn a word, which rewrites it. Every word the
// store holds is correct for the checker, and learning keeps them and adds the new one.
//
// Input: the bytes of the store file.
#include <sys/stat.h>
#include <utime.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <util/util/settingsformat.h>
#include <util/util/settingsstorefile.h>
#include <util/util/stringsettype.h>
#include <plugins/wendmark/checker.h>
#include <plugins/wendmark/knowndictsmanager.h>
#include <plugins/wendmark/xmlsettingsmanager.h>
#include "../fuzzsupport.h"

using namespace Velnor;

namespace
{
	// Kept to the end of the process: libFuzzer leaves through exit ().
	Wendmark::XmlSettingsManager *Settings;
	Wendmark::KnownDictsManager *Mgr;
	QString *StorePath;

	QSet<QString> ReadStored ()
	{
		return Util::OpenSettingsStore (QCoreApplication::organizationName (),
				Wendmark::Checker::GetLearntWordsStoreName ())->value ("LearntWords").value<QSet<QString>> ();
	}

	// QSettings reads a store again only when its size or time changed.
	void PlaceStore (const QByteArray& bytes)
	{
		static time_t stamp = 1000000000;
		QFile file { *StorePath };
		if (!file.open (QIODevice::WriteOnly | QIODevice::Truncate) || file.write (bytes) != bytes.size ())
			Fuzz::Fail ("cannot write the store");
		file.close ();
		++stamp;
		const utimbuf times { stamp, stamp };
		::utime (QFile::encodeName (*StorePath).constData (), &times);
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Fuzz::DropMessages);
	QCoreApplication::setOrganizationName ("VelnorFuzz");
	QCoreApplication::setApplicationName ("wendmarklearnt");
	Util::RegisterStringSetType ();

	// No dictionaries: only the learnt words make a word correct.
	Settings = new Wendmark::XmlSettingsManager;
	Settings->setProperty ("EnabledLanguages", QStringList {});
	Mgr = new Wendmark::KnownDictsManager { *Settings, QDir::tempPath () + "/", {} };

	StorePath = new QString { Util::GetUserSettingsFiles (QCoreApplication::organizationName (),
			Wendmark::Checker::GetLearntWordsStoreName ()).first () };
	QDir {}.mkpath (QFileInfo { *StorePath }.path ());
	Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Fuzz::RequireInitialised ();
	PlaceStore (QByteArray { reinterpret_cast<const char*> (data), static_cast<int> (size) });

	const auto& stored = ReadStored ();
	// Each word takes at least its 4-byte length in the store.
	VELNOR_FUZZ_CHECK (static_cast<size_t> (stored.size ()) <= size / 4);

	Wendmark::Checker checker { Mgr };
	for (const auto& word : stored)
		VELNOR_FUZZ_CHECK (checker.IsCorrect (word));
	VELNOR_FUZZ_CHECK (!checker.IsCorrect ("fuzz-unlearnt") || stored.contains ("fuzz-unlearnt"));

	checker.LearnWord ("fuzz-learnt");
	VELNOR_FUZZ_CHECK (checker.IsCorrect ("fuzz-learnt"));
	const auto& after = ReadStored ();
	VELNOR_FUZZ_CHECK (after.contains ("fuzz-learnt"));
	VELNOR_FUZZ_CHECK (after.contains (stored));
	return 0;
}
