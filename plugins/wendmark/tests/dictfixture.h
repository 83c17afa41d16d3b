#pragma once

#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include "knowndictsmanager.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Wendmark::Test
{
	const QString SystemDicts = QStringLiteral ("/usr/share/hunspell/");

	/** Copies <language>.aff and <language>.dic from Debian's directory into the directory.
	 */
	inline bool CopyDict (const QString& language, const QString& toDir)
	{
		QDir {}.mkpath (toDir);
		return QFile::copy (SystemDicts + language + ".aff", toDir + language + ".aff") &&
				QFile::copy (SystemDicts + language + ".dic", toDir + language + ".dic");
	}

	/** A fresh settings store (its own application name) with a user directory and
	 * one system directory of its own, both under a temporary directory.
	 */
	struct DictFixture
	{
		static inline int Counter_ = 0;

		QTemporaryDir Root_;
		const QString Local_ = Root_.path () + "/local/";
		const QString System_ = Root_.path () + "/system/";
		std::unique_ptr<XmlSettingsManager> Settings_;
		std::unique_ptr<KnownDictsManager> Mgr_;

		/** Enabled languages and primary language are stored before the manager is made
		 * unless fresh is true.
		 */
		explicit DictFixture (const QStringList& enabled = {},
				const QString& primary = {},
				bool fresh = false)
		{
			QCoreApplication::setApplicationName ("wendmarktest" + QString::number (++Counter_));
			QDir {}.mkpath (Local_);
			QDir {}.mkpath (System_);

			Settings_ = std::make_unique<XmlSettingsManager> ();
			if (!fresh)
			{
				Settings_->setProperty ("EnabledLanguages", enabled);
				Settings_->setProperty ("PrimaryLanguage", primary);
			}
		}

		KnownDictsManager& Make (QStringList systemDirs = {})
		{
			if (systemDirs.isEmpty ())
				systemDirs << System_;
			Mgr_ = std::make_unique<KnownDictsManager> (*Settings_, Local_, systemDirs);
			return *Mgr_;
		}
	};
}
