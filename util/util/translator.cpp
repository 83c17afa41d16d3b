#include "translator.h"
#include "settingsstorefile.h"
#include <algorithm>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QSettings>
#include <QTranslator>
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		// Installed translators stay for the whole run; the ones still alive
		// are freed at process exit, after the application object is gone.
		class InstalledTranslators
		{
			QMutex Mutex_;
			QList<QPointer<QTranslator>> Translators_;
		public:
			~InstalledTranslators ()
			{
				for (const auto& transl : Translators_)
					delete transl.data ();
			}

			void Add (QTranslator *transl)
			{
				QMutexLocker locker { &Mutex_ };
				Translators_ << transl;
			}
		};

		InstalledTranslators& GetInstalledTranslators ()
		{
			static InstalledTranslators translators;
			return translators;
		}

		// The two places searched for translation files.
		QStringList TranslationDirs ()
		{
			return { ":/", QCoreApplication::applicationDirPath () + "/translations" };
		}

		QString TranslationFileName (const QString& baseName, const QString& localeName, const QString& prefix)
		{
			auto filename = prefix + "_";
			if (!baseName.isEmpty ())
				filename += baseName + "_";
			return filename + localeName;
		}

		// Whether a file that Qt's lookup takes for the locale or its language is there, in
		// either place ("velnor_dravik_de_DE.qm", "velnor_dravik_de", ...).
		bool HasTranslationFile (const QString& baseName, const QString& localeName, const QString& prefix)
		{
			auto locale = localeName;
			while (!locale.isEmpty ())
			{
				const auto& name = TranslationFileName (baseName, locale, prefix);
				for (const auto& dir : TranslationDirs ())
					for (const auto& file : { name + ".qm", name })
						if (QFileInfo { dir + '/' + file }.isFile ())
							return true;

				const auto cut = std::max (locale.lastIndexOf ('_'), locale.lastIndexOf ('.'));
				if (cut <= 0)
					break;
				locale.truncate (cut);
			}
			return false;
		}
	}

	QString GetLocaleName ()
	{
		const auto& organization = QCoreApplication::organizationName ();
		const auto& application = QCoreApplication::applicationName ();
		// A FIFO in place of the store would block here for ever.
		QString localeName = "system";
		if (CanOpenSettingsStore (organization, application))
			localeName = OpenSettingsStore (organization, application)->value ("Language", "system").toString ();

		if (localeName == "system")
		{
			localeName = QString::fromLocal8Bit (qgetenv ("LANG")).left (5);
			// "C" with a codeset (C.UTF-8) and "POSIX" mean the default locale as well.
			if (localeName == "C" || localeName.startsWith ("C.") ||
					localeName == "POSIX" || localeName.isEmpty ())
				localeName = "en_US";
			if (localeName.size () != 5)
				localeName = QLocale::system ().name ();
			localeName = localeName.left (5);
		}

		if (localeName.size () == 2)
		{
			const auto lang = QLocale { localeName }.language ();
			const auto countries = QLocale::countriesForLanguage (lang);
			if (countries.isEmpty ())
				localeName += "_00";
			else
				localeName = QLocale { lang, countries.at (0) }.name ();
		}

		return localeName;
	}

	QString GetLanguage ()
	{
		return GetLocaleName ().left (2);
	}

	QString GetInternetLocaleName (const QLocale& locale)
	{
		if (locale.language () == QLocale::AnyLanguage)
			return "*";

		auto name = locale.name ();
		name.replace ('_', '-');
		return name;
	}

	QTranslator* LoadTranslator (const QString& baseName,
			const QString& localeName,
			const QString& prefix,
			const QString&)
	{
		const auto& filename = TranslationFileName (baseName, localeName, prefix);
		auto transl = new QTranslator;
		for (const auto& dir : TranslationDirs ())
			if (transl->load (filename, dir))
				return transl;

		delete transl;
		return nullptr;
	}

	QTranslator* InstallTranslator (const QString& baseName,
			const QString& prefix,
			const QString& appName)
	{
		const auto& localeName = GetLocaleName ();
		if (auto transl = LoadTranslator (baseName, localeName, prefix, appName))
		{
			QCoreApplication::installTranslator (transl);
			GetInstalledTranslators ().Add (transl);
			return transl;
		}

		// English is the language of the texts, and a component may ship no translation,
		// or none for this language: only a file that is there and cannot be read is a fault.
		if (HasTranslationFile (baseName, localeName, prefix))
			qWarning () << VELNOR_FUNC_INFO
					<< "could not load translation file for locale"
					<< localeName
					<< baseName
					<< prefix
					<< appName;
		else
			qDebug () << VELNOR_FUNC_INFO
					<< "no translation file for locale"
					<< localeName
					<< baseName
					<< prefix
					<< appName;
		return nullptr;
	}
}
