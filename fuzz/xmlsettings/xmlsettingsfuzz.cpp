// Parses an XML settings document and builds its pages, then searches, applies, discards and
// merges it, as a component's settings page is used.
#include <cstdint>
#include <cstdlib>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <xsd/basesettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>

namespace
{
	bool ReadNothing (QIODevice&, QSettings::SettingsMap&)
	{
		// Leaves the map empty yet reports success, so QSettings sees a valid store without keys
		// instead of a format error.
		return true;
	}

	bool WriteNothing (QIODevice&, const QSettings::SettingsMap&)
	{
		// Claims success without writing, so a sync ends without an error and no value reaches the
		// next input.
		return true;
	}

	/** A manager over a store that stays empty, so that every input starts afresh. */
	class FuzzManager : public Velnor::Util::BaseSettingsManager
	{
		const QString Path_;
		const QSettings::Format Format_;
	public:
		FuzzManager (const QString& path, QSettings::Format format)
		: Path_ { path }
		, Format_ { format }
		{
			// Virtual calls made from here reach this class's MakeSettings, with Path_ and Format_
			// already set; from a base constructor they would not.
			Init ();
		}

		~FuzzManager () override
		{
			// Runs while the overrides and members still exist; by the base destructor they are
			// gone.
			FlushPendingWrites ();
		}
	protected:
		QSettings* MakeSettings () const override
		{
			return new QSettings { Path_, Format_ };
		}

		void FinishSettings (QSettings*) const override
		{
		}
	};

	struct Environment
	{
		QTemporaryDir Dir_;
		QString DocPath_;
		QString StorePath_;
		QSettings::Format Format_;

		Environment ()
		{
			// Must precede the QApplication, which picks its platform plug-in when constructed.
			qputenv ("QT_QPA_PLATFORM", "offscreen");
			// QApplication keeps references to argc and argv, so they must live as long as it
			// does.
			static int argc = 1;
			static char name [] = "fuzz_xmlsettings";
			static char *argv [] = { name, nullptr };
			// Kept for the whole process.
			new QApplication { argc, argv };
			qInstallMessageHandler ([] (QtMsgType, const QMessageLogContext&, const QString&) {});

			DocPath_ = Dir_.filePath ("fuzzsettings.xml");
			StorePath_ = Dir_.filePath ("store.null");
			Format_ = QSettings::registerFormat ("null", &ReadNothing, &WriteNothing);
		}
	};
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static Environment env;

	const QByteArray doc { reinterpret_cast<const char*> (data), static_cast<int> (size) };
	{
		// The block closes the file, which flushes it before the dialog reads it by path.
		QFile file { env.DocPath_ };
		if (!file.open (QIODevice::WriteOnly | QIODevice::Truncate) || file.write (doc) != doc.size ())
			std::abort ();
	}

	FuzzManager manager { env.StorePath_, env.Format_ };
	{
		// Declared in an inner block so that the dialog, which was given the manager's address, is
		// destroyed before the manager.
		Velnor::Util::XmlSettingsDialog dialog;
		dialog.RegisterObject (&manager, env.DocPath_);

		// Goes one index past either end: with 3 pages it tries -1, 0, 1, 2 and 3.
		for (int i = -1; i <= dialog.GetPages ().size (); ++i)
		{
			dialog.SetPage (i);
			dialog.GetPageIcon (i);
		}
		dialog.HighlightMatches ("e");
		dialog.HighlightMatches ({});

		const auto& names = manager.dynamicPropertyNames ();
		if (!names.isEmpty ())
			manager.ShowSettingsPage (QString::fromLatin1 (names.first ()));

		dialog.accept ();
		dialog.reject ();
		dialog.MergeXml (doc);
		dialog.GetXml ();
	}
	return 0;
}
