/*
 * Feeds arbitrary bytes to EqConfigurator as its settings store and checks the gains that come
 * out. Initialisation points the settings at a temporary directory. Each run then writes the input
 * to the first store file, reads and restores the gains through a stub equalizer, and removes the
 * files.
 */
#include <cstdint>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <plugins/sornel/corrin/eqconfigurator.h>
#include <util/util/settingsstorefile.h>
#include "../fuzzsupport.h"

using namespace Velnor::SORNEL::Corrin;

namespace
{
	class Equalizer : public QObject
					, public IEqualizer
	{
	public:
		// One entry per SetGains call, so the size tells how often the gains were set.
		QList<QList<double>> Set_;

		QByteArray GetEffectId () const override
		{
			return "org.Velnor.SORNEL.Corrin.10Band";
		}

		QList<BandInfo> GetFrequencies () const override
		{
			return { { 29 }, { 59 }, { 119 }, { 237 }, { 474 }, { 947 }, { 1889 }, { 3770 }, { 7523 }, { 15011 } };
		}

		QStringList GetPresets () const override
		{
			return {};
		}

		void SetPreset (const QString&) override
		{
		}

		QList<double> GetGains () const override
		{
			// Empty, so the gains that ReadGains returns cannot have been copied from here.
			return {};
		}

		void SetGains (const QList<double>& gains) override
		{
			Set_ << gains;
		}
	};

	QTemporaryDir *Config = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (&Velnor::Fuzz::DropMessages);
	Config = new QTemporaryDir;
	// Has to come before the first use of QSettings, as Qt works out the user's settings path from
	// this variable only once.
	qputenv ("XDG_CONFIG_HOME", Config->path ().toUtf8 ());
	QCoreApplication::setOrganizationName ("Fuzz");
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

// Reads the input as the store of the equalizer's gains and restores them.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();

	// A store of its own per input: Qt caches the stores it has read.
	static int run = 0;
	QCoreApplication::setApplicationName ("run" + QString::number (++run));
	const auto& files = Velnor::Util::GetUserSettingsFiles ("Fuzz", EqConfigurator::GetStoreName ());
	VELNOR_FUZZ_CHECK (!files.isEmpty ());
	// Opening a file for writing does not create its missing directories.
	QDir {}.mkpath (QFileInfo { files.front () }.path ());
	{
		// The scope closes the file, which flushes the bytes to disk before the configurator reads
		// them.
		QFile file { files.front () };
		VELNOR_FUZZ_CHECK (file.open (QIODevice::WriteOnly));
		file.write (reinterpret_cast<const char*> (data), static_cast<qint64> (size));
	}

	{
		// Declared before the configurator that gets its address, so it is destroyed after it.
		Equalizer eq;
		EqConfigurator configurator { &eq };
		const auto& gains = configurator.ReadGains ();
		VELNOR_FUZZ_CHECK (!gains.isEmpty ());
		configurator.RestoreGains ();
		// Exactly one call, with the same list ReadGains returned, even when the stored bytes are
		// garbage.
		VELNOR_FUZZ_CHECK (eq.Set_.size () == 1 && eq.Set_.front () == gains);
	}

	for (const auto& file : files)
		QFile::remove (file);
	return 0;
}
