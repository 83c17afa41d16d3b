/*
 * Scans the dictionary directories for .dic files, maps each language to the directory it was
 * found in, and shows the result as checkable rows. A tick travels from the model through
 * handleItemChanged into Languages_, and from there to the enabled model, the languagesChanged
 * signal and the settings. A change in a watched directory rebuilds the map and the rows but
 * leaves Languages_ alone, so a language can stay enabled while it has no dictionary.
 */
#include "knowndictsmanager.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QStandardItemModel>
#include <QStringListModel>
#include <util/util/translator.h>
#include <xsd/basesettingsmanager.h>

namespace Velnor::Wendmark
{
	KnownDictsManager::KnownDictsManager (Util::BaseSettingsManager& settings,
			const QString& localPath, const QStringList& systemPaths)
	: Settings_ { settings }
	, LocalPath_ { localPath }
	, SystemPaths_ { systemPaths }
	, Model_ { new QStandardItemModel { this } }
	, EnabledModel_ { new QStringListModel { this } }
	, Watcher_ { new QFileSystemWatcher { this } }
	{
		Watcher_->addPath (LocalPath_);
		for (const auto& path : SystemPaths_)
			if (QFileInfo { path }.isDir ())
				Watcher_->addPath (path);

		const QStringList defaultLanguages { Util::GetLocaleName (), "en_GB" };
		Languages_ = Settings_.Property ("EnabledLanguages", defaultLanguages).toStringList ();
		EnabledModel_->setStringList (Languages_);

		connect (Watcher_,
				&QFileSystemWatcher::directoryChanged,
				this,
				&KnownDictsManager::rebuildDictsModel);
		// Languages_ must be loaded by now, since the rows take their check states from it.
		rebuildDictsModel ();

		connect (Model_,
				&QStandardItemModel::itemChanged,
				this,
				&KnownDictsManager::handleItemChanged);

		// The slot is given by name, so renaming reemitLanguages needs the string changed too; the
		// compiler won't notice.
		Settings_.RegisterObject ("PrimaryLanguage", this, "reemitLanguages");
	}

	QStringList KnownDictsManager::GetDefaultSystemPaths ()
	{
		return { QCoreApplication::applicationDirPath () + "/myspell/", "/usr/share/hunspell/" };
	}

	QStandardItemModel* KnownDictsManager::GetModel () const
	{
		return Model_;
	}

	QStringListModel* KnownDictsManager::GetEnabledModel () const
	{
		return EnabledModel_;
	}

	const QString& KnownDictsManager::GetLocalPath () const
	{
		return LocalPath_;
	}

	QStringList KnownDictsManager::GetLanguages () const
	{
		auto result = Languages_;
		const auto& primary = Settings_.property ("PrimaryLanguage").toString ();
		const auto pos = result.indexOf (primary);
		// indexOf gives -1 for a primary language that isn't enabled and 0 for one already in
		// front; both leave the order alone. With en_GB, de_DE and primary de_DE, pos is 1 and the
		// result is de_DE, en_GB. The move is done on a copy, so Languages_ keeps its own order.
		if (pos > 0)
			result.move (pos, 0);
		return result;
	}

	QString KnownDictsManager::GetDictPath (const QString& language) const
	{
		const auto pos = Language2Path_.find (language);
		if (pos == Language2Path_.end ())
			return {};
		// Plain concatenation, which is why the directories have to end in a slash:
		// "/usr/share/hunspell/" and "en_US" give "/usr/share/hunspell/en_US".
		return pos->second + language;
	}

	void KnownDictsManager::rebuildDictsModel ()
	{
		Language2Path_.clear ();
		for (const auto& path : QStringList { LocalPath_ } + SystemPaths_)
		{
			const QDir dir { path };
			if (!dir.exists ())
				continue;

			for (const auto& name : dir.entryList ({ "*.dic" }))
			{
				if (name.startsWith ("hyph_"))
					continue;
				// Cutting the four characters of ".dic" turns "en_US.dic" into "en_US". emplace
				// leaves an existing key untouched, so the loop's order alone gives the user
				// directory its precedence.
				Language2Path_.emplace (name.left (name.size () - 4), path);
			}
		}

		// clear also drops the header labels, so they are set again on each rebuild.
		Model_->clear ();
		Model_->setHorizontalHeaderLabels ({ tr ("Locale"), tr ("Language"), tr ("Country") });
		for (const auto& [language, path] : Language2Path_)
		{
			const QLocale locale { language };

			auto code = new QStandardItem { language };
			code->setCheckable (true);
			// The item belongs to no model yet, so setting its state doesn't reach
			// handleItemChanged.
			code->setCheckState (Languages_.contains (language) ? Qt::Checked : Qt::Unchecked);
			auto name = new QStandardItem { locale.nativeLanguageName () };
			auto country = new QStandardItem { locale.nativeCountryName () };

			const QList<QStandardItem*> row { code, name, country };
			for (auto item : row)
				item->setEditable (false);
			Model_->appendRow (row);
		}
	}

	void KnownDictsManager::handleItemChanged (QStandardItem *item)
	{
		if (item->column ())
			return;

		const auto& language = item->text ();
		const bool enabled = item->checkState () == Qt::Checked;
		// itemChanged reports other changes of an item as well; without a real switch nothing is
		// stored or emitted.
		if (enabled == Languages_.contains (language))
			return;

		if (enabled)
			Languages_ << language;
		else
			Languages_.removeAll (language);

		EnabledModel_->setStringList (Languages_);
		reemitLanguages ();
		Settings_.setProperty ("EnabledLanguages", Languages_);
	}

	void KnownDictsManager::reemitLanguages ()
	{
		emit languagesChanged (GetLanguages ());
	}
}
